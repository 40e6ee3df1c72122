#include "uninstaller/handover/FileSignature.h"

#include <windows.h>
#include <softpub.h>
#include <wintrust.h>

namespace {

// First from the URL cache only, then with retrieval allowed; revocation is not checked.
constexpr DWORD kCacheOnlyFlags = WTD_CACHE_ONLY_URL_RETRIEVAL | WTD_REVOCATION_CHECK_NONE;
constexpr DWORD kRetrievalFlags = WTD_REVOCATION_CHECK_NONE;

class TrustCheck {
public:
    // With an open `file`, WinTrust reads the signature and the content through that handle;
    // the path then only names it.
    TrustCheck(const std::wstring& path, HANDLE file, DWORD stateAction, DWORD providerFlags) {
        file_.cbStruct = sizeof(file_);
        file_.pcwszFilePath = path.c_str();
        file_.hFile = file;
        data_.cbStruct = sizeof(data_);
        data_.dwUIChoice = WTD_UI_NONE;
        data_.fdwRevocationChecks = WTD_REVOKE_NONE;
        data_.dwUnionChoice = WTD_CHOICE_FILE;
        data_.pFile = &file_;
        data_.dwStateAction = stateAction;
        data_.dwProvFlags = providerFlags;
        SetLastError(0);
        result_ = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action_, &data_);
    }

    ~TrustCheck() {
        if (data_.dwStateAction == WTD_STATEACTION_VERIFY) {
            data_.dwStateAction = WTD_STATEACTION_CLOSE;
            WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action_, &data_);
        }
    }

    TrustCheck(const TrustCheck&) = delete;
    TrustCheck& operator=(const TrustCheck&) = delete;

    bool trusted() const { return result_ == 0; }
    LONG result() const { return result_; }

    // Only valid for a trusted check made with WTD_STATEACTION_VERIFY.
    std::vector<unsigned char> signerSubject() const {
        CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(data_.hWVTStateData);
        if (provider == nullptr) {
            return {};
        }
        CRYPT_PROVIDER_SGNR* signer = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
        if (signer == nullptr || signer->csCertChain == 0 || signer->pasCertChain == nullptr ||
            signer->pasCertChain[0].pCert == nullptr) {
            return {};
        }
        const CERT_NAME_BLOB& subject = signer->pasCertChain[0].pCert->pCertInfo->Subject;
        return std::vector<unsigned char>(subject.pbData, subject.pbData + subject.cbData);
    }

private:
    GUID action_ = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    WINTRUST_FILE_INFO file_{};
    WINTRUST_DATA data_{};
    LONG result_ = -1;
};

}  // namespace

LONG checkOpenFileSignature(HANDLE file, const std::wstring& path) {
    if (path.empty()) {
        return TRUST_E_NOSIGNATURE;
    }
    const TrustCheck cacheOnly(path, file, WTD_STATEACTION_IGNORE, kCacheOnlyFlags);
    if (cacheOnly.trusted()) {
        return 0;
    }
    return TrustCheck(path, file, WTD_STATEACTION_IGNORE, kRetrievalFlags).result();
}

LONG checkFileSignature(const std::wstring& path) { return checkOpenFileSignature(nullptr, path); }

bool verifyFileSignature(const std::wstring& path) { return checkFileSignature(path) == 0; }

std::vector<unsigned char> readOpenFileTrustedSignerSubject(HANDLE file, const std::wstring& path) {
    if (path.empty()) {
        return {};
    }
    for (const DWORD flags : {kCacheOnlyFlags, kRetrievalFlags}) {
        TrustCheck check(path, file, WTD_STATEACTION_VERIFY, flags);
        if (check.trusted()) {
            return check.signerSubject();
        }
    }
    return {};
}

std::vector<unsigned char> readTrustedSignerSubject(const std::wstring& path) {
    return readOpenFileTrustedSignerSubject(nullptr, path);
}

bool isSignedBySamePublisher(const std::wstring& candidate, const std::wstring& reference) {
    const std::vector<unsigned char> candidateSubject = readTrustedSignerSubject(candidate);
    if (candidateSubject.empty()) {
        return false;
    }
    return candidateSubject == readTrustedSignerSubject(reference);
}
