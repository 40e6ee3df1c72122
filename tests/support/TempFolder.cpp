#include "tests/support/TempFolder.h"

#include "common/PathUtils.h"
#include "common/ScopedHandles.h"

#include <windows.h>

#include <atomic>
#include <fstream>
#include <iterator>

namespace testing_support {

namespace {

std::wstring uniqueFolderName() {
    static std::atomic<unsigned> counter{0};
    return L"talvo-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64()) + L"-" +
           std::to_wstring(counter++);
}

}  // namespace

TempFolder::TempFolder() : path_(getTempPath() + uniqueFolderName()) { createFolders(path_); }

TempFolder::~TempFolder() { removeTreeForTest(path_); }

std::wstring TempFolder::child(const std::wstring& relative) const { return path_ + L"\\" + relative; }

void writeTextFile(const std::wstring& path, const std::string& content) {
    createFolders(getParentPath(path));
    std::ofstream file(path.c_str(), std::ios::binary | std::ios::trunc);
    file << content;
}

std::string readTextFile(const std::wstring& path) {
    std::ifstream file(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool pathExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void createFolders(const std::wstring& path) {
    if (path.empty() || pathExists(path)) {
        return;
    }
    createFolders(getParentPath(path));
    CreateDirectoryW(path.c_str(), nullptr);
}

void removeTreeForTest(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        WIN32_FIND_DATAW entry{};
        common::UniqueFindHandle find(FindFirstFileW((path + L"\\*").c_str(), &entry));
        if (find) {
            do {
                const std::wstring name = entry.cFileName;
                if (name != L"." && name != L"..") {
                    removeTreeForTest(path + L"\\" + name);
                }
            } while (FindNextFileW(find.get(), &entry));
        }
        RemoveDirectoryW(path.c_str());
        return;
    }
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveDirectoryW(path.c_str());
    } else {
        DeleteFileW(path.c_str());
    }
}

}  // namespace testing_support
