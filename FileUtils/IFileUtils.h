#pragma once

// The file-system service. Paths are UTF-8 unless a parameter says otherwise; results that
// come from the file system are UTF-8 too.

#include <cstdint>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

struct FileDetails {
    std::int64_t creationTime = 0;
    std::int64_t modificationTime = 0;
    std::int64_t size = -1;
    bool valid = false;
};

struct RenameResult {
    bool success = false;
    std::string message;
};

class IFileUtils {
public:
    // (stream state bits, Windows error code)
    using WriteErrorCallback = std::function<void(std::int32_t, std::int32_t)>;

    virtual ~IFileUtils() = default;
    virtual bool accessible(const std::string& path) = 0;
    virtual bool exists(const std::wstring& path) = 0;
    virtual bool exists(const std::string& path) = 0;
    virtual bool remove(const std::string& path) = 0;
    virtual bool remove(const std::wstring& path) = 0;
    virtual bool mkdirIfNotExistsRecursive(const std::string& path) = 0;
    virtual bool dirExists(const std::string& path) = 0;
    virtual bool mkdir(const std::string& path) = 0;
    virtual bool mkdirIfNotExists(const std::string& path) = 0;
    virtual bool rename(const std::string& from, const std::string& to) = 0;
    virtual RenameResult renameWithMessage(const std::string& from, const std::string& to) = 0;
    virtual bool removeEmptyDir(const std::string& path) = 0;
    virtual bool removeNonEmptyDir(const std::string& path, std::error_code& error) = 0;
    virtual bool isPosixFileSystem() = 0;
    virtual void moveDirectory(const std::string& from, const std::string& to, std::error_code& error) = 0;
    virtual bool moveDirectoryContents(const std::string& from, const std::string& to, std::error_code& error) = 0;
    virtual std::vector<std::string> getDirs(const std::string& directory) = 0;
    virtual std::vector<std::string> getDirsRecursive(const std::string& directory) = 0;
    virtual std::vector<std::string> getFiles(const std::string& directory) = 0;
    virtual std::vector<std::string> getFilesRecursive(const std::string& directory) = 0;
    virtual std::vector<std::string> getFilesSortedByDate(const std::string& directory, bool oldestFirst) = 0;
    virtual std::wstring joinPathW(const std::vector<std::wstring>& parts) = 0;
    virtual std::string joinPath(const std::vector<std::string>& parts) = 0;
    virtual void deleteAllFiles(const std::string& directory, const std::string& namePattern) = 0;
    virtual std::string getPathSeparator() = 0;
    virtual std::string withTrailingSeparator(const std::string& path) = 0;
    virtual std::string getDirectoryPart(const std::string& path) = 0;
    virtual std::string getFileNamePart(const std::string& path) = 0;
    virtual std::string getFileExtension(const std::string& path) = 0;
    virtual std::int64_t getFileSize(const std::string& path) = 0;
    virtual FileDetails getFileDetails(const std::string& path) = 0;
    virtual std::string getUniqueDownloadPath(const std::string& folder, const std::string& fileName,
                                              const std::string& tag, const std::string& suffix) = 0;
    virtual std::string getUniqueDownloadPath(const std::string& folder, const std::string& fileName) = 0;
    virtual std::string getReadableSize(std::int64_t byteCount) = 0;
    virtual std::string stripExtension(const std::string& path) = 0;
    virtual bool copyFile(const std::string& source, const std::string& destination) = 0;
    virtual bool copyFileIfDifferent(const std::string& source, const std::string& destination) = 0;
    virtual bool copyDirectory(const std::string& source, const std::string& destination) = 0;
    virtual std::string readFirstLine(const std::string& path) = 0;
    virtual bool writeOneLine(const std::string& path, const std::string& line) = 0;
    virtual std::string readSpecifiedLine(const std::string& path, int lineNumber) = 0;
    virtual std::string readLastLine(const std::string& path) = 0;
    virtual void readAllLines(const std::string& path, std::vector<std::string>& lines) = 0;
    virtual bool writeAllLines(const std::string& path, const std::vector<std::string>& lines) = 0;
    virtual bool canReadFirstBytes(const std::string& path, std::uint32_t count) = 0;
    virtual std::vector<char> readAllBytes(const std::string& path) = 0;
    virtual bool writeAllBytes(const std::string& path, const char* data, int length,
                               const WriteErrorCallback& onError) = 0;
    virtual bool isAbsolutePath(const std::string& path) = 0;
    virtual bool isWindowsFileSystem() = 0;
    virtual std::string combinePath(const std::string& first, const std::string& second) = 0;
    virtual std::vector<std::string> findAllFilesWithExtension(const std::string& directory,
                                                               const std::string& extension) = 0;
};

// Called with "FileUtils::" and the operation's name before each file-system operation.
// Set it, if at all, before the first operation runs.
extern std::function<void(const std::string&)> fileOperationHook;
