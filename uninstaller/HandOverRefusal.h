#pragma once

#include <string>

// Why a newer copy must not be started in place of the running program: "not signed",
// "signature not trusted", "this program not signed" or "another publisher". Empty when the
// copy carries a trusted signature of the running program's own publisher.
std::string findHandOverRefusal(const std::wstring& candidate, const std::wstring& own);
