/*
 * Decides by signature alone whether the candidate may be started: its own signature is checked
 * first through the open handle, then its signer subject must equal that of the running program,
 * and the first failed test gives the reason.
 */
#include "uninstaller/handover/HandOverRefusal.h"

#include "uninstaller/handover/FileSignature.h"

#include <windows.h>

#include <vector>

std::string findHandOverRefusal(HANDLE candidateFile, const std::wstring& candidatePath, const std::wstring& own) {
    const LONG candidateStatus = checkOpenFileSignature(candidateFile, candidatePath);
    if (candidateStatus == TRUST_E_NOSIGNATURE) {
        return "not signed";
    }
    if (candidateStatus != 0) {
        return "signature not trusted";
    }
    // Any signature passes WinTrust, so the signer itself must match ours.
    const std::vector<unsigned char> ownSubject = readTrustedSignerSubject(own);
    // Without this test, an empty own subject would match a candidate subject that came back empty
    // too.
    if (ownSubject.empty()) {
        return "this program not signed";
    }
    if (readOpenFileTrustedSignerSubject(candidateFile, candidatePath) != ownSubject) {
        return "another publisher";
    }
    return {};
}
