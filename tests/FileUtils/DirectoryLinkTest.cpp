#include "tests/FileUtils/FileUtilsTestSupport.h"

#include "common/ScopedHandles.h"

#include <windows.h>

#include <algorithm>
#include <thread>

namespace {

// A Unix symbolic link, as Wine shows it: a directory with the reparse-point attribute.
// Wine starts Unix programs through CreateProcessW; `target` is relative to `folder`.
void createUnixSymlink(const std::wstring& folder, const std::wstring& target, const std::wstring& name) {
    std::wstring commandLine = L"ln -s " + target + L" " + name;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(L"Z:\\bin\\ln", commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               folder.c_str(), &startup, &process));
    common::UniqueHandle processHandle(process.hProcess);
    common::UniqueHandle threadHandle(process.hThread);
    const std::wstring link = folder + L"\\" + name;
    for (int attempt = 0; attempt < 200 && GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const DWORD attributes = GetFileAttributesW(link.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    ASSERT_NE(attributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
}

bool isLink(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

std::vector<std::string> sorted(std::vector<std::string> paths) {
    std::sort(paths.begin(), paths.end());
    return paths;
}

// from\sub\file.txt, from\outside-link -> outside (holding the canary), from\loop -> from.
class DirectoryLinkTest : public testing_support::FileUtilsTest {
protected:
    void SetUp() override {
        write("outside\\canary.txt", "canary");
        write("from\\sub\\file.txt", "file");
        makeFolder("to");
        ASSERT_NO_FATAL_FAILURE(createUnixSymlink(widePath("from"), L"../outside", L"outside-link"));
        ASSERT_NO_FATAL_FAILURE(createUnixSymlink(widePath("from"), L".", L"loop"));
    }
};

TEST_F(DirectoryLinkTest, MovingContentsNeverMovesWhatALinkPointsTo) {
    std::error_code error;
    const bool moved = files->moveDirectoryContents(path("from"), path("to"), error);
    EXPECT_EQ(read("outside\\canary.txt"), "canary");
    EXPECT_FALSE(present("to\\outside-link\\canary.txt") && !isLink(widePath("to\\outside-link")));
    EXPECT_EQ(read("to\\sub\\file.txt"), "file");
    EXPECT_FALSE(present("from\\sub\\file.txt"));
    EXPECT_TRUE(present("from\\sub"));
    if (moved) {
        EXPECT_FALSE(error);
        EXPECT_TRUE(isLink(widePath("to\\outside-link")));
        EXPECT_TRUE(isLink(widePath("to\\loop")));
        EXPECT_FALSE(present("from\\outside-link"));
    } else {
        // Wine opens a Unix link's target, never the link: such a link is refused and stays.
        EXPECT_EQ(error.value(), ERROR_NOT_SUPPORTED) << error.message();
        EXPECT_TRUE(isLink(widePath("from\\outside-link")));
        EXPECT_TRUE(isLink(widePath("from\\loop")));
        EXPECT_FALSE(present("to\\outside-link"));
        EXPECT_FALSE(present("to\\loop"));
    }
}

TEST_F(DirectoryLinkTest, RecursiveListingsNameLinksButNeverEnterThem) {
    EXPECT_EQ(sorted(files->getFilesRecursive(path("from"))), std::vector<std::string>{path("from\\sub\\file.txt")});
    EXPECT_EQ(sorted(files->getDirsRecursive(path("from"))),
              sorted({path("from\\loop"), path("from\\outside-link"), path("from\\sub")}));
}

}  // namespace
