#include "tests/support/EngineTestHelpers.h"

#include "common/StringUtils.h"
#include "tests/support/RegistryOverride.h"
#include "tests/support/TempFolder.h"
#include "uninstaller/product/ProtocolHandlers.h"

#include <atomic>
#include <cstring>
#include <vector>

namespace engine_testing {

namespace {

const wchar_t* const kHiveParent = L"Software\\TalvoEngineTests";
const wchar_t* const kHiveVariable = L"TALVO_ENGINE_USER_HIVE";
const wchar_t* const kChildVariable = L"TALVO_ENGINE_CHILD";
const wchar_t* const kShellFoldersKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

void setStringValue(HKEY key, const wchar_t* name, const std::wstring& value) {
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

void appendWord(std::vector<BYTE>& bytes, WORD value) {
    bytes.push_back(static_cast<BYTE>(value & 0xFF));
    bytes.push_back(static_cast<BYTE>(value >> 8));
}

void padToFourBytes(std::vector<BYTE>& bytes) {
    while (bytes.size() % 4 != 0) {
        bytes.push_back(0);
    }
}

// A VS_VERSIONINFO block with the fixed part only.
std::vector<BYTE> versionResource(WORD major, WORD minor, WORD build, WORD revision) {
    std::vector<BYTE> bytes;
    appendWord(bytes, 0);  // total length, filled in below
    appendWord(bytes, sizeof(VS_FIXEDFILEINFO));
    appendWord(bytes, 0);  // binary value
    for (const wchar_t* key = L"VS_VERSION_INFO"; *key != L'\0'; ++key) {
        appendWord(bytes, static_cast<WORD>(*key));
    }
    appendWord(bytes, 0);
    padToFourBytes(bytes);
    VS_FIXEDFILEINFO info{};
    info.dwSignature = VS_FFI_SIGNATURE;
    info.dwStrucVersion = VS_FFI_STRUCVERSION;
    info.dwProductVersionMS = MAKELONG(minor, major);
    info.dwProductVersionLS = MAKELONG(revision, build);
    info.dwFileVersionMS = info.dwProductVersionMS;
    info.dwFileVersionLS = info.dwProductVersionLS;
    info.dwFileOS = VOS_NT_WINDOWS32;
    info.dwFileType = VFT_APP;
    const auto* infoBytes = reinterpret_cast<const BYTE*>(&info);
    bytes.insert(bytes.end(), infoBytes, infoBytes + sizeof(info));
    padToFourBytes(bytes);
    const auto length = static_cast<WORD>(bytes.size());
    bytes[0] = static_cast<BYTE>(length & 0xFF);
    bytes[1] = static_cast<BYTE>(length >> 8);
    return bytes;
}

}  // namespace

ScratchUserHive::ScratchUserHive() {
    static std::atomic<unsigned> counter{0};
    path_ = std::wstring(kHiveParent) + L"\\" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(counter++);
    RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key_.put(), nullptr);
}

ScratchUserHive::~ScratchUserHive() {
    if (overridden_) {
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    }
    key_.reset();
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
}

void ScratchUserHive::overrideCurrentUser() {
    RegOverridePredefKey(HKEY_CURRENT_USER, key_.get());
    overridden_ = true;
}

bool overrideCurrentUserFromEnvironment() {
    const std::optional<std::wstring> hive = environmentValue(kHiveVariable);
    if (!hive) {
        return false;
    }
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, hive->c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
        return false;
    }
    // Kept open for the life of the child process.
    return RegOverridePredefKey(HKEY_CURRENT_USER, key) == ERROR_SUCCESS;
}

void redirectShellFolders(const std::wstring& localAppData, const std::wstring& desktop, const std::wstring& programs) {
    common::UniqueHkey key;
    RegCreateKeyExW(HKEY_CURRENT_USER, kShellFoldersKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(), nullptr);
    setStringValue(key.get(), L"Local AppData", localAppData);
    setStringValue(key.get(), L"Desktop", desktop);
    setStringValue(key.get(), L"Programs", programs);
}

UserFolders createUserFolders(const std::wstring& root) {
    UserFolders folders{root + L"\\Local", root + L"\\Desktop", root + L"\\Programs", root + L"\\Temp\\"};
    for (const std::wstring& folder : {root, folders.localAppData, folders.desktop, folders.programs, folders.temp}) {
        CreateDirectoryW(folder.c_str(), nullptr);
    }
    return folders;
}

void redirectShellFolders(const UserFolders& folders) {
    redirectShellFolders(folders.localAppData, folders.desktop, folders.programs);
}

ScopedEnvironmentVariable::ScopedEnvironmentVariable(const std::wstring& name, const std::wstring& value)
    : name_(name), previous_(environmentValue(name)) {
    SetEnvironmentVariableW(name_.c_str(), value.c_str());
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() {
    SetEnvironmentVariableW(name_.c_str(), previous_ ? previous_->c_str() : nullptr);
}

std::optional<std::wstring> environmentValue(const std::wstring& name) {
    const DWORD units = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
    if (units == 0) {
        return std::nullopt;
    }
    std::vector<wchar_t> buffer(units + 1, L'\0');
    GetEnvironmentVariableW(name.c_str(), buffer.data(), units + 1);
    return std::wstring(buffer.data());
}

bool isChildProcess() { return environmentValue(kChildVariable).has_value(); }

std::wstring ownExePath() {
    std::vector<wchar_t> buffer(32768, L'\0');
    const DWORD units = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    return std::wstring(buffer.data(), units);
}

ChildProcess startChildRole(const std::wstring& exePath, const std::wstring& role, const std::wstring& workingFolder) {
    ScopedEnvironmentVariable childMarker(kChildVariable, L"1");
    std::wstring commandLine = L"\"" + exePath + L"\" --gtest_filter=EngineChild." + role + L" --gtest_color=no";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION information{};
    ChildProcess child;
    // Without a console of its own: under Wine a console host can outlive its process and keep
    // the standard error it inherited, which may be a pipe that a test runner waits on.
    if (CreateProcessW(exePath.c_str(), commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                       workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &information)) {
        CloseHandle(information.hThread);
        child.process.reset(information.hProcess);
        child.processId = information.dwProcessId;
    }
    return child;
}

bool waitForExit(const ChildProcess& child, DWORD milliseconds) {
    return child.process && WaitForSingleObject(child.process.get(), milliseconds) == WAIT_OBJECT_0;
}

DWORD exitCodeOf(const ChildProcess& child) {
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(child.process.get(), &code);
    return code;
}

bool waitUntil(const std::function<bool()>& condition, DWORD milliseconds) {
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    while (!condition()) {
        if (GetTickCount64() >= deadline) {
            return false;
        }
        Sleep(50);
    }
    return true;
}

bool stampProductVersion(const std::wstring& exePath, WORD major, WORD minor, WORD build, WORD revision) {
    HANDLE update = BeginUpdateResourceW(exePath.c_str(), FALSE);
    if (update == nullptr) {
        return false;
    }
    std::vector<BYTE> resource = versionResource(major, minor, build, revision);
    const BOOL added = UpdateResourceW(update, RT_VERSION, MAKEINTRESOURCEW(VS_VERSION_INFO),
                                       MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), resource.data(),
                                       static_cast<DWORD>(resource.size()));
    return EndUpdateResourceW(update, !added) && added;
}

long long fileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        return -1;
    }
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::vector<std::wstring> folderEntries(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry{};
    common::UniqueFindHandle find(FindFirstFileW((folder + L"\\*").c_str(), &entry));
    if (!find) {
        return names;
    }
    do {
        const std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..") {
            names.push_back(name);
        }
    } while (FindNextFileW(find.get(), &entry));
    return names;
}

bool isFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::vector<std::wstring> productHiveKeys() {
    return {L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\BrantTalvo", L"SOFTWARE\\Brant Ember Native",
            L"SOFTWARE\\Brant\\Ember", L"SOFTWARE\\Microsoft\\Internet Explorer\\ProtocolExecute\\talvo",
            L"Software\\Brant Systems, Inc.\\Talvo Teams"};
}

namespace {

const wchar_t* const kPlantedRunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t* const kPlantedFolders[] = {L"Programs\\Brant Ember", L"BrantEmberLauncher", L"BrantEmberLauncher_arm",
                                          L"BrantEmber", L"BrantTalvoLauncher"};

bool keyExists(HKEY root, const std::wstring& subKey) {
    common::UniqueHkey key;
    return RegOpenKeyExW(root, subKey.c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

}  // namespace

void plantExeInstallation(HKEY hive, HKEY classes, const std::wstring& localAppData, const std::wstring& desktop,
                          const std::wstring& programs) {
    for (const std::wstring& key : productHiveKeys()) {
        testing_support::setRegistryString(hive, key + L"\\Nested", L"Value", L"planted");
    }
    testing_support::setRegistryString(hive, productHiveKeys().front(), L"InstallLocation",
                                       localAppData + L"\\BrantEmber\\");
    testing_support::setRegistryString(hive, kPlantedRunKey, L"BrantEmber",
                                       localAppData + L"\\BrantEmber\\Talvo.exe");
    if (classes != nullptr) {
        for (const std::wstring& name : getProtocolHandlerNames()) {
            testing_support::setRegistryString(classes, name + L"\\shell\\open\\command", L"", L"talvo.exe \"%1\"");
        }
    }
    for (const wchar_t* folder : kPlantedFolders) {
        testing_support::writeTextFile(localAppData + L"\\" + folder + L"\\sub\\file.txt", "x");
    }
    testing_support::writeTextFile(desktop + L"\\Talvo.lnk", "x");
    testing_support::writeTextFile(programs + L"\\Talvo\\Talvo.lnk", "x");
}

std::vector<std::wstring> presentExeItems(HKEY hive, HKEY classes, const std::wstring& localAppData,
                                          const std::wstring& desktop, const std::wstring& programs) {
    std::vector<std::wstring> present;
    for (const std::wstring& key : productHiveKeys()) {
        if (keyExists(hive, key)) {
            present.push_back(key);
        }
    }
    if (testing_support::registryValueExists(hive, kPlantedRunKey, L"BrantEmber")) {
        present.push_back(L"Run value");
    }
    for (const std::wstring& name : getProtocolHandlerNames()) {
        if (classes != nullptr && keyExists(classes, name)) {
            present.push_back(L"classes " + name);
        }
    }
    for (const wchar_t* folder : kPlantedFolders) {
        if (testing_support::pathExists(localAppData + L"\\" + folder)) {
            present.push_back(folder);
        }
    }
    for (const std::wstring& shortcut : {desktop + L"\\Talvo.lnk", programs + L"\\Talvo"}) {
        if (testing_support::pathExists(shortcut)) {
            present.push_back(shortcut);
        }
    }
    return present;
}

std::vector<std::wstring> productTreeKeys() {
    std::vector<std::wstring> keys{L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\BrantTalvo"};
    for (const auto& name : getProtocolHandlerNames()) {
        keys.push_back(L"SOFTWARE\\Classes\\" + name);
    }
    keys.push_back(L"SOFTWARE\\Brant Ember Native");
    keys.push_back(L"SOFTWARE\\Brant\\Ember");
    keys.push_back(L"SOFTWARE\\Microsoft\\Internet Explorer\\ProtocolExecute\\talvo");
    keys.push_back(L"Software\\Brant Systems, Inc.\\Talvo Teams");
    return keys;
}

}  // namespace engine_testing
