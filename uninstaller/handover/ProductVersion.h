#pragma once

#include <windows.h>

#include <string>

// The product version of a file's version resource as four dotted numbers; 0.0.0.0 when it
// cannot be read.
std::string getFileProductVersion(const std::wstring& path);

// The same, read through an open file handle (read access) from the file's own resource
// directory, so that the version belongs to exactly the file that handle holds.
std::string getOpenFileProductVersion(HANDLE file);

// True when the dotted version `candidate` is greater than `current`. A candidate piece that
// is not a whole decimal number makes it not newer.
bool isVersionNewer(const std::string& candidate, const std::string& current);
