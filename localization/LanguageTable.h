#pragma once

// The Windows UI languages that have texts in the string table, by whole LANGID.

#include <windows.h>

#include <optional>
#include <string>

// The table's language name, for example "Chinese (Taiwan)"; nothing for a language without texts.
std::optional<std::string> findLanguageName(LANGID languageId);
