// Deletes generated trees through deleteFolderRecursively and, for comparison, through a plain
// FindFirstFileW/DeleteFileW walk and through the walk by full names that deleteFolderRecursively
// used before it worked through handles (collect, then delete on two threads). The trees are
// made on the Linux side by folder_deletion_benchmark.sh, which also times a native rm -rf and
// NSIS's RMDir /r of identical copies.

#include "common/ScopedHandles.h"
#include "common/StringUtils.h"
#include "tests/support/TestPaths.h"
#include "uninstaller/removal/FolderDeletion.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

void plainWalkDelete(const std::wstring& path) {
    WIN32_FIND_DATAW entry{};
    common::UniqueFindHandle find(FindFirstFileW((path + L"\\*.*").c_str(), &entry));
    if (find) {
        do {
            const std::wstring name = entry.cFileName;
            const std::wstring full = path + L"\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                if (name != L"." && name != L"..") {
                    plainWalkDelete(full);
                }
            } else {
                DeleteFileW(full.c_str());
            }
        } while (FindNextFileW(find.get(), &entry));
    }
    find.reset();
    RemoveDirectoryW(path.c_str());
}

void collectByName(const std::wstring& folder, std::vector<std::wstring>& files, std::vector<std::wstring>& folders) {
    WIN32_FIND_DATAW entry{};
    common::UniqueFindHandle find(FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &entry,
                                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (find) {
        do {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..") {
                continue;
            }
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                collectByName(folder + L"\\" + name, files, folders);
            } else {
                files.push_back(folder + L"\\" + name);
            }
        } while (FindNextFileW(find.get(), &entry));
    }
    folders.push_back(folder);
}

void nameWalkDelete(const std::wstring& path) {
    std::vector<std::wstring> files;
    std::vector<std::wstring> folders;
    collectByName(path, files, folders);
    const auto deleteEvery = [&files](size_t first) {
        for (size_t i = first; i < files.size(); i += 2) {
            DeleteFileW(files[i].c_str());
        }
    };
    std::thread helper(deleteEvery, 1);
    deleteEvery(0);
    helper.join();
    for (const auto& folder : folders) {
        RemoveDirectoryW(folder.c_str());
    }
}

double secondsToRun(const std::function<void()>& work) {
    LARGE_INTEGER frequency{};
    LARGE_INTEGER start{};
    LARGE_INTEGER end{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    work();
    QueryPerformanceCounter(&end);
    return static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

std::wstring treeFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? testing_support::windowsPathFromUnix(value) : std::wstring();
}

}  // namespace

int main() {
    const std::wstring engineTree = treeFromEnvironment("TALVO_BENCH_ENGINE_TREE");
    const std::wstring plainTree = treeFromEnvironment("TALVO_BENCH_PLAIN_TREE");
    const std::wstring byNameTree = treeFromEnvironment("TALVO_BENCH_BY_NAME_TREE");
    const char* fileCountText = std::getenv("TALVO_BENCH_FILE_COUNT");
    if (engineTree.empty() || plainTree.empty() || fileCountText == nullptr) {
        std::printf("folder deletion: run benchmarks/uninstaller/folder_deletion_benchmark.sh, which makes the trees\n");
        return 0;
    }
    const double files = std::atof(fileCountText);
    // The walk measured first pays for a cold start; the previous walk, when given, takes it.
    const double byNameSeconds = byNameTree.empty() ? 0.0 : secondsToRun([&] { nameWalkDelete(byNameTree); });
    const double engineSeconds = secondsToRun([&] { deleteFolderRecursively(engineTree); });
    const double plainSeconds = secondsToRun([&] { plainWalkDelete(plainTree); });
    const bool engineTreeGone = GetFileAttributesW(engineTree.c_str()) == INVALID_FILE_ATTRIBUTES;
    std::printf("deleteFolderRecursively: %.3f s, %.0f files/s%s\n", engineSeconds, files / engineSeconds,
                engineTreeGone ? "" : " (tree NOT fully deleted)");
    std::printf("plain FindFirstFileW/DeleteFileW walk: %.3f s, %.0f files/s\n", plainSeconds, files / plainSeconds);
    if (!byNameTree.empty()) {
        std::printf("previous walk by full names: %.3f s, %.0f files/s\n", byNameSeconds, files / byNameSeconds);
    }
    std::printf("engine_seconds=%.4f plain_seconds=%.4f by_name_seconds=%.4f\n", engineSeconds, plainSeconds,
                byNameSeconds);
    return 0;
}
