#include "uninstaller/HandOverRefusal.h"

#include "uninstaller/FileSignature.h"

#include <windows.h>

#include <vector>

std::string findHandOverRefusal(const std::wstring& candidate, const std::wstring& own) {
    const LONG candidateStatus = checkFileSignature(candidate);
    if (candidateStatus == TRUST_E_NOSIGNATURE) {
        return "not signed";
    }
    if (candidateStatus != 0) {
        return "signature not trusted";
    }
    // Any signature passes WinTrust, so the signer itself must match ours.
    const std::vector<unsigned char> ownSubject = readTrustedSignerSubject(own);
    if (ownSubject.empty()) {
        return "this program not signed";
    }
    if (readTrustedSignerSubject(candidate) != ownSubject) {
        return "another publisher";
    }
    return {};
}
