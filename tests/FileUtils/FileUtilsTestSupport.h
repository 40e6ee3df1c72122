/*
 * Gives the file service tests a common fixture. Its helpers take names relative to the temporary
 * folder, turn them into full paths and go to disk through the support functions, not through the
 * service under test.
 */
#pragma once

#include "FileUtils/FileUtils.h"
#include "common/StringUtils.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace testing_support {

// A fresh folder and the file service, with UTF-8 paths into the folder.
class FileUtilsTest : public testing::Test {
protected:
    std::string path(const std::string& relative) const { return root + "\\" + relative; }
    std::wstring widePath(const std::string& relative) const { return toWide(path(relative)); }
    void write(const std::string& relative, const std::string& bytes) const { writeTextFile(widePath(relative), bytes); }
    std::string read(const std::string& relative) const { return readTextFile(widePath(relative)); }
    bool present(const std::string& relative) const { return pathExists(widePath(relative)); }
    void makeFolder(const std::string& relative) const { createFolders(widePath(relative)); }

    TempFolder folder;
    // Built from folder.path(), so folder must stay declared above it, because members are
    // initialised in order of declaration.
    std::string root = toNarrow(folder.path());
    std::shared_ptr<IFileUtils> files = std::make_shared<FileUtils>();
};

}  // namespace testing_support
