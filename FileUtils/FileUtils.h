#pragma once

#include "FileUtils/IFileUtils.h"

#include <fstream>

// The Windows implementation; it keeps no state between calls.
class FileUtils : public IFileUtils {
public:
    bool accessible(const std::string& path) override;
    bool exists(const std::wstring& path) override;
    bool exists(const std::string& path) override;
    bool remove(const std::string& path) override;
    bool remove(const std::wstring& path) override;
    bool mkdirIfNotExistsRecursive(const std::string& path) override;
    bool dirExists(const std::string& path) override;
    bool mkdir(const std::string& path) override;
    bool mkdirIfNotExists(const std::string& path) override;
    bool rename(const std::string& from, const std::string& to) override;
    RenameResult renameWithMessage(const std::string& from, const std::string& to) override;
    bool removeEmptyDir(const std::string& path) override;
    bool removeNonEmptyDir(const std::string& path, std::error_code& error) override;
    bool isPosixFileSystem() override;
    void moveDirectory(const std::string& from, const std::string& to, std::error_code& error) override;
    bool moveDirectoryContents(const std::string& from, const std::string& to, std::error_code& error) override;
    std::vector<std::string> getDirs(const std::string& directory) override;
    std::vector<std::string> getDirsRecursive(const std::string& directory) override;
    std::vector<std::string> getFiles(const std::string& directory) override;
    std::vector<std::string> getFilesRecursive(const std::string& directory) override;
    std::vector<std::string> getFilesSortedByDate(const std::string& directory, bool oldestFirst) override;
    std::wstring joinPathW(const std::vector<std::wstring>& parts) override;
    std::string joinPath(const std::vector<std::string>& parts) override;
    void deleteAllFiles(const std::string& directory, const std::string& namePattern) override;
    std::string getPathSeparator() override;
    std::string withTrailingSeparator(const std::string& path) override;
    std::string getDirectoryPart(const std::string& path) override;
    std::string getFileNamePart(const std::string& path) override;
    std::string getFileExtension(const std::string& path) override;
    std::int64_t getFileSize(const std::string& path) override;
    FileDetails getFileDetails(const std::string& path) override;
    std::string getUniqueDownloadPath(const std::string& folder, const std::string& fileName, const std::string& tag,
                                      const std::string& suffix) override;
    std::string getUniqueDownloadPath(const std::string& folder, const std::string& fileName) override;
    std::string getReadableSize(std::int64_t byteCount) override;
    std::string stripExtension(const std::string& path) override;
    bool copyFile(const std::string& source, const std::string& destination) override;
    bool copyFileIfDifferent(const std::string& source, const std::string& destination) override;
    bool copyDirectory(const std::string& source, const std::string& destination) override;
    std::string readFirstLine(const std::string& path) override;
    bool writeOneLine(const std::string& path, const std::string& line) override;
    std::string readSpecifiedLine(const std::string& path, int lineNumber) override;
    std::string readLastLine(const std::string& path) override;
    void readAllLines(const std::string& path, std::vector<std::string>& lines) override;
    bool writeAllLines(const std::string& path, const std::vector<std::string>& lines) override;
    bool canReadFirstBytes(const std::string& path, std::uint32_t count) override;
    std::vector<char> readAllBytes(const std::string& path) override;
    bool writeAllBytes(const std::string& path, const char* data, int length,
                       const WriteErrorCallback& onError) override;
    bool isAbsolutePath(const std::string& path) override;
    bool isWindowsFileSystem() override;
    std::string combinePath(const std::string& first, const std::string& second) override;
    std::vector<std::string> findAllFilesWithExtension(const std::string& directory,
                                                       const std::string& extension) override;

private:
    bool moveToStartOfLine(std::ifstream& stream);
};
