#pragma once

#include <string>

namespace testing_support {

// A unique folder under %TEMP% for one test, removed with all its contents at the end
// (links inside it are removed, never followed).
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::wstring& path() const { return path_; }
    std::wstring child(const std::wstring& relative) const;

private:
    std::wstring path_;
};

void writeTextFile(const std::wstring& path, const std::string& content);
std::string readTextFile(const std::wstring& path);
bool pathExists(const std::wstring& path);
void createFolders(const std::wstring& path);
void removeTreeForTest(const std::wstring& path);

}  // namespace testing_support
