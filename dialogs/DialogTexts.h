#pragma once

// The texts the dialogs show, from the string table of the user's language.

#include <string>

// The text under `key`; empty when the table has none.
std::wstring localText(const char* key);

// "40%".
std::wstring percentText(int percent);
