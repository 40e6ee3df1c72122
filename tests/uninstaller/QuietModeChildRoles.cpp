// Roles that the quiet-mode end-to-end tests start this test program in. Outside such a child
// they are skipped.

#include "tests/support/EngineTestHelpers.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

constexpr DWORD kLongestHoldMs = 120000;

}  // namespace

// Holds the file named by TALVO_ENGINE_HOLD_FILE open without FILE_SHARE_DELETE, so that it
// can be neither deleted nor moved, until the process is killed; creates it when missing.
TEST(EngineChild, HoldFileOpen) {
    if (!engine_testing::isChildProcess()) {
        GTEST_SKIP() << "runs only as a child process";
    }
    const auto path = engine_testing::environmentValue(L"TALVO_ENGINE_HOLD_FILE");
    ASSERT_TRUE(path.has_value());
    const DWORD sharingWithoutDelete = FILE_SHARE_READ | FILE_SHARE_WRITE;
    common::UniqueHandle file(CreateFileW(path->c_str(), GENERIC_READ | GENERIC_WRITE, sharingWithoutDelete, nullptr,
                                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file.isValid()) << GetLastError();
    const auto ready = engine_testing::environmentValue(L"TALVO_ENGINE_HOLD_READY");
    if (ready) {
        common::UniqueHandle marker(
            CreateFileW(ready->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    Sleep(kLongestHoldMs);
}
