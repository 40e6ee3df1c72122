#include "uninstaller/handover/ProductVersion.h"

#include "common/ScopedHandles.h"
#include "common/SystemLibrary.h"
#include "uninstaller/handover/ImageVersionResource.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

using GetFileVersionInfoSizeWFunction = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
using GetFileVersionInfoWFunction = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);
using VerQueryValueWFunction = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);

// Gives null when the module does not export the name; the caller must test the result before
// calling it.
template <typename Function>
Function lookUp(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Keeps empty pieces, so that a malformed version is noticed later. Empty text gives no pieces at
// all.
std::vector<std::string> splitAtDots(const std::string& text) {
    std::vector<std::string> pieces;
    std::string piece;
    std::istringstream stream(text);
    while (std::getline(stream, piece, '.')) {
        pieces.push_back(piece);
    }
    // getline yields nothing after a final dot, so that piece is added here: "1.2." becomes "1",
    // "2" and "".
    if (!text.empty() && text.back() == '.') {
        pieces.emplace_back();
    }
    return pieces;
}

// stoi stops at the first character that does not fit, so "3a" would pass as 3 without the
// comparison of lengths. Its exceptions for no number and for overflow both derive from
// logic_error.
std::optional<int> parseWholeNumber(const std::string& piece) {
    try {
        size_t used = 0;
        const int value = std::stoi(piece, &used, 10);
        if (used != piece.size()) {
            return std::nullopt;
        }
        return value;
    } catch (const std::logic_error&) {
        return std::nullopt;
    }
}

std::string dottedProductVersion(const WORD (&parts)[4]) {
    return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]) + "." +
           std::to_string(parts[3]);
}

struct UnmapView {
    void operator()(const void* view) const { UnmapViewOfFile(view); }
};

}  // namespace

std::string getOpenFileProductVersion(HANDLE file) {
    WORD parts[4] = {0, 0, 0, 0};
    LARGE_INTEGER size{};
    // A file of zero length cannot be mapped, so it keeps 0.0.0.0.
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0) {
        common::UniqueHandle mapping(CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr));
        // The file is mapped as plain data, not as an image, so the bytes keep the disk layout
        // that findFixedVersionInfo expects. The view is declared after the mapping and is
        // therefore released before it.
        std::unique_ptr<const void, UnmapView> view(mapping ? MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0)
                                                            : nullptr);
        const std::optional<VS_FIXEDFILEINFO> info =
            view ? findFixedVersionInfo(static_cast<const unsigned char*>(view.get()), static_cast<size_t>(size.QuadPart))
                 : std::nullopt;
        if (info) {
            // Each DWORD packs two numbers, the higher one first: 0x00020005 gives 2 and 5.
            parts[0] = HIWORD(info->dwProductVersionMS);
            parts[1] = LOWORD(info->dwProductVersionMS);
            parts[2] = HIWORD(info->dwProductVersionLS);
            parts[3] = LOWORD(info->dwProductVersionLS);
        }
    }
    return dottedProductVersion(parts);
}

std::string getFileProductVersion(const std::wstring& path) {
    WORD parts[4] = {0, 0, 0, 0};
    common::UniqueModule library(loadSystemLibrary(L"version.dll"));
    if (library) {
        // These pointers are valid only while `library` keeps the module loaded.
        const auto getSize = lookUp<GetFileVersionInfoSizeWFunction>(library.get(), "GetFileVersionInfoSizeW");
        const auto getInfo = lookUp<GetFileVersionInfoWFunction>(library.get(), "GetFileVersionInfoW");
        const auto queryValue = lookUp<VerQueryValueWFunction>(library.get(), "VerQueryValueW");
        if (getSize != nullptr && getInfo != nullptr && queryValue != nullptr) {
            const DWORD size = getSize(path.c_str(), nullptr);
            std::vector<BYTE> buffer(size);
            VS_FIXEDFILEINFO* info = nullptr;
            UINT infoLength = 0;
            // The order matters: the query works on the buffer that getInfo has filled, and `info`
            // then points into that buffer, so the numbers are copied out before it goes away.
            if (size > 0 && getInfo(path.c_str(), 0, size, buffer.data()) &&
                queryValue(buffer.data(), L"\\", reinterpret_cast<void**>(&info), &infoLength) && info != nullptr &&
                infoLength >= sizeof(VS_FIXEDFILEINFO)) {
                parts[0] = HIWORD(info->dwProductVersionMS);
                parts[1] = LOWORD(info->dwProductVersionMS);
                parts[2] = HIWORD(info->dwProductVersionLS);
                parts[3] = LOWORD(info->dwProductVersionLS);
            }
        }
    }
    return dottedProductVersion(parts);
}

bool isVersionNewer(const std::string& candidate, const std::string& current) {
    const std::vector<std::string> candidatePieces = splitAtDots(candidate);
    const std::vector<std::string> currentPieces = splitAtDots(current);
    for (size_t i = 0;; ++i) {
        // Testing the candidate first makes equal versions end as not newer. If only the current
        // version has run out, the longer candidate wins: 1.2.0 is newer than 1.2.
        if (i >= candidatePieces.size()) {
            return false;
        }
        if (i >= currentPieces.size()) {
            return true;
        }
        const std::optional<int> candidateNumber = parseWholeNumber(candidatePieces[i]);
        const std::optional<int> currentNumber = parseWholeNumber(currentPieces[i]);
        if (!candidateNumber || !currentNumber) {
            return false;
        }
        if (*candidateNumber != *currentNumber) {
            return *candidateNumber > *currentNumber;
        }
    }
}
