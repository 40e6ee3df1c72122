#pragma once

#include <windows.h>

#include <string>

// Why a newer copy must not be started in place of the running program: "not signed",
// "signature not trusted", "this program not signed" or "another publisher". Empty when the
// copy carries a trusted signature of the running program's own publisher. The copy is read
// only through `candidateFile`, open with read access; `candidatePath` just names it.
std::string findHandOverRefusal(HANDLE candidateFile, const std::wstring& candidatePath, const std::wstring& own);
