/*
 * Splits, joins and formats path text, and picks free names for downloads. Most of it is pure
 * string work that accepts both slashes when splitting but writes only backslashes. The
 * getUniqueDownloadPath overloads are the part that consults the disk: they clean and split the
 * name, then try numbered candidates with exists() until one is free.
 */
#include "FileUtils/FileOperationHook.h"
#include "FileUtils/FileUtils.h"
#include "common/StringUtils.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>

using fileutils_detail::announceOperation;

namespace {

constexpr int kDownloadNameAttempts = 99;

std::size_t lastSeparator(const std::string& path) { return path.find_last_of("\\/"); }

// The last full stop that splits a name into base and extension, or npos.
std::size_t extensionStart(const std::string& path) {
    // A closing full stop starts no extension, so "name." has none here, whereas splitFileName
    // gives it the extension ".".
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot + 1 == path.size()) {
        return std::string::npos;
    }
    return dot;
}

struct SplitName {
    std::string base;
    std::string extension;
};

// A leading full stop belongs to the name (".profile" has no extension).
SplitName splitFileName(const std::string& name) {
    // Splits at the last full stop, so "a.tar.gz" gives "a.tar" and ".gz". Base and extension
    // joined always give back the name.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) {
        return {name, ""};
    }
    return {name.substr(0, dot), name.substr(dot)};
}

// Swaps each character that Windows forbids in file names for one underscore: "a/b:c.txt" becomes
// "a_b_c.txt". It must get a bare name, since separators are replaced too.
std::string sanitiseFileName(const std::string& name) {
    static const char* const kForbidden = R"([\\/:*?"<>|])";
    return std::regex_replace(name, std::regex(kForbidden), "_");
}

// Cuts out an underscore followed by a GUID, with optional braces, up to two more digits and a
// counter such as "(2)". A name that already carries such a tag thus does not collect a second
// one: "report_01234567-89ab-cdef-0123-456789abcdef(2)" becomes "report".
std::string removeTaggedGuid(const std::string& base) {
    static const char* const kTaggedGuid =
        R"(_(\{){0,1}[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}[0-9]{0,2}(\(([0-9)]){0,2}\))?(\}){0,1})";
    return std::regex_replace(base, std::regex(kTaggedGuid), "");
}

// Attempt 0 adds nothing, so the first candidate has no number; attempt 1 gives "(1)".
std::string attemptCounter(int attempt) {
    std::string counter;
    if (attempt != 0) {
        counter.append(1, '(').append(std::to_string(attempt)).append(1, ')');
    }
    return counter;
}

}  // namespace

std::wstring FileUtils::joinPathW(const std::vector<std::wstring>& parts) {
    const std::wstring separator = toWide(getPathSeparator());
    std::wostringstream joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i != 0) {
            joined << separator;
        }
        joined << parts[i];
    }
    return joined.str();
}

// Puts a separator between parts without looking at their ends, so a part that already ends in one
// yields two in a row. No parts give an empty string.
std::string FileUtils::joinPath(const std::vector<std::string>& parts) {
    const std::string separator = getPathSeparator();
    std::ostringstream joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i != 0) {
            joined << separator;
        }
        joined << parts[i];
    }
    return joined.str();
}

std::string FileUtils::getPathSeparator() { return "\\"; }

std::string FileUtils::withTrailingSeparator(const std::string& path) {
    const std::string separator = getPathSeparator();
    // Only a backslash counts as the ending; the size test keeps the subtraction from wrapping on
    // an empty path, which becomes "\".
    const bool endsWithSeparator =
        path.size() >= separator.size() && path.compare(path.size() - separator.size(), separator.size(), separator) == 0;
    return endsWithSeparator ? path : path + separator;
}

// Keeps the separator, so this and getFileNamePart together give back the path: "C:\a\b.txt"
// splits into "C:\a\" and "b.txt".
std::string FileUtils::getDirectoryPart(const std::string& path) {
    const std::size_t separator = lastSeparator(path);
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

std::string FileUtils::getFileNamePart(const std::string& path) {
    const std::size_t separator = lastSeparator(path);
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string FileUtils::getFileExtension(const std::string& path) {
    const std::size_t dot = extensionStart(path);
    return dot == std::string::npos ? std::string() : path.substr(dot);
}

std::string FileUtils::stripExtension(const std::string& path) {
    const std::size_t dot = extensionStart(path);
    return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string FileUtils::combinePath(const std::string& first, const std::string& second) {
    return first + getPathSeparator() + second;
}

// On Windows this needs both a drive or share and a root: "C:\a" is absolute, "\a" and "C:a" are
// not.
bool FileUtils::isAbsolutePath(const std::string& path) { return std::filesystem::path(path).is_absolute(); }

std::string FileUtils::getReadableSize(std::int64_t byteCount) {
    // Zero and negative counts, such as the -1 of getFileSize, give an empty string.
    if (byteCount <= 0) {
        return {};
    }
    static const char* const kUnits[] = {"bytes", "KB", "MB", "GB"};
    double amount = static_cast<double>(byteCount);
    int unit = 0;
    // Exactly 1024 stays "1024 bytes". The factor is 1/1024, and the limit of 3 keeps the index
    // inside kUnits, so larger sizes remain in GB.
    while (amount > 1024.0 && unit < 3) {
        amount *= 0.0009765625;
        ++unit;
    }
    char number[64] = {};
    // Bytes and KB are rounded to whole numbers, larger units to one decimal: 1536 gives "2 KB",
    // 1572864 gives "1.5 MB".
    if (unit < 2) {
        std::snprintf(number, sizeof(number), "%lld", static_cast<long long>(std::llround(amount)));
    } else {
        std::snprintf(number, sizeof(number), "%.1f", std::round(amount * 10) / 10);
    }
    return std::string(number) + " " + kUnits[unit];
}

// folder is put directly before the name, so it must end with a separator. The order is base, "_",
// tag, suffix, counter, extension, as in "report_T(1).pdf" for the tag "T". No file is created, so
// the name is not reserved.
std::string FileUtils::getUniqueDownloadPath(const std::string& folder, const std::string& fileName,
                                             const std::string& tag, const std::string& suffix) {
    announceOperation("FileUtils::getUniqueDownloadPath");
    SplitName name = splitFileName(sanitiseFileName(fileName));
    name.base = removeTaggedGuid(name.base);
    for (int attempt = 0; attempt < kDownloadNameAttempts; ++attempt) {
        const std::string candidate =
            folder + name.base + "_" + tag + suffix + attemptCounter(attempt) + name.extension;
        if (!exists(candidate)) {
            return candidate;
        }
    }
    // Reached when all 99 candidates, from no counter to "(98)", exist. The name then has neither
    // tag nor counter and was not checked.
    return folder + name.base + name.extension;
}

// Same search without a tag, and a GUID in the name is kept. When every candidate is taken, it
// returns the plain name even though that file exists.
std::string FileUtils::getUniqueDownloadPath(const std::string& folder, const std::string& fileName) {
    announceOperation("FileUtils::getUniqueDownloadPath");
    const SplitName name = splitFileName(sanitiseFileName(fileName));
    for (int attempt = 0; attempt < kDownloadNameAttempts; ++attempt) {
        const std::string candidate = folder + name.base + attemptCounter(attempt) + name.extension;
        if (!exists(candidate)) {
            return candidate;
        }
    }
    return folder + name.base + name.extension;
}
