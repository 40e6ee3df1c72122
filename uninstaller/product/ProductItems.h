#pragma once

// The registry items and shortcuts of the per-user exe installation (its folders are in
// ProductFolders.h): what the uninstall removes, and what the check after a quiet uninstall
// looks for. Registry keys are under the user's hive, protocol handlers under their classes.

namespace uninstaller::product_items {

// Where the user's classes show in their hive, as the log names a protocol handler.
inline const wchar_t* const kClassesKey = L"SOFTWARE\\Classes";
inline const wchar_t* const kNativeClientKey = L"SOFTWARE\\Brant Ember Native";
inline const wchar_t* const kClientSettingsKey = L"SOFTWARE\\Brant\\Ember";
inline const wchar_t* const kProtocolExecuteKey = L"SOFTWARE\\Microsoft\\Internet Explorer\\ProtocolExecute\\talvo";
inline const wchar_t* const kTeamsKey = L"Software\\Brant Systems, Inc.\\Talvo Teams";
inline const wchar_t* const kRunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline const wchar_t* const kRunValue = L"BrantEmber";

inline const wchar_t* const kDesktopShortcut = L"Talvo.lnk";
inline const wchar_t* const kStartMenuFolder = L"Talvo";

// The client's processes, by image name, in the order they are stopped.
inline const wchar_t* const kClientProcessNames[] = {L"BrantCollabHost.exe", L"Talvo.exe"};

}  // namespace uninstaller::product_items
