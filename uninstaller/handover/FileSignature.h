#pragma once

#include <windows.h>

#include <string>
#include <vector>

// True when WinTrust accepts the file's Authenticode signature. Any trusted signer passes.
bool verifyFileSignature(const std::wstring& path);

// WinVerifyTrust's answer for the file's Authenticode signature: 0 when trusted,
// TRUST_E_NOSIGNATURE when there is none (or no path), another status when it is refused.
LONG checkFileSignature(const std::wstring& path);

// The encoded subject name of the certificate that signed the file, read from the signature
// that WinTrust has just verified; empty when the signature is missing or not trusted.
std::vector<unsigned char> readTrustedSignerSubject(const std::wstring& path);

// The same two reads through a file that is already open with read access: WinTrust hashes
// and verifies what that handle holds, never what stands at the path by then. A null
// `file` opens the path.
LONG checkOpenFileSignature(HANDLE file, const std::wstring& path);
std::vector<unsigned char> readOpenFileTrustedSignerSubject(HANDLE file, const std::wstring& path);

// True only when both files carry trusted signatures whose signer subjects are the same.
bool isSignedBySamePublisher(const std::wstring& candidate, const std::wstring& reference);
