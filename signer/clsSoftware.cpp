// clsSoftware's one operation: the unlock dialog, the key-file signer, and the two temporary
// files read back as base64 and deleted, under a lock of the folder. One trap covers the whole
// call.
#include "signer/clsSoftware.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "components/keyfilesigner/keyfilesigner_interface.h"
#include "platform/com_services/secret_bstr.h"
#include "platform/crypt/signature_check.h"
#include "platform/files/folder_lock.h"
#include "platform/runtime/error.h"
#include "platform/runtime/kill.h"
#include "platform/text/codepage.h"
#include "platform/text/utf8.h"
#include "platform/ui/messagebox.h"
#include "signer/dlgUnlocking.h"
#include "signer/globals.h"
#include "signer/keyfile_signer_call.h"
#include "signer/keyfile_texts.h"
#include "signer/modGeneral.h"
#include "signer/output_text.h"
#include "signer/status_codes.h"

namespace signer {

namespace {

constexpr std::u16string_view kBaseName = u"temppkcs12";
constexpr std::u16string_view kCertificateExtension = u".cer";
constexpr std::u16string_view kSignatureExtension = u".sig";

void Show(dlgUnlocking& dialog) {
    if (!dialog.Show())
        runtime::Raise(runtime::kErrInternal, u"The dialog dlgUnlocking could not be shown");
}

void Message(const char* text) {
    MessageBoxA(nullptr, text, keyfile_text::kTitle, MB_OK | MB_ICONERROR);
}

// The files are read and deleted in the current directory: a base name that names a folder, or
// another directory, is refused rather than followed.
void CheckBaseName(std::u16string_view baseName) {
    if (baseName.empty() || baseName == u"." || baseName == u".." ||
        baseName.find_first_of(u"/\\\0", 0, 3) != std::u16string_view::npos)
        runtime::Raise(runtime::kErrBadFileNameOrNumber);
}

// Another signing in this folder finishes first: the wait is bounded, so a holder that hangs
// does not hold this one forever.
constexpr std::chrono::seconds kFolderWait{60};

// The folder's signature files to this signing, from before the key-file signer writes them until
// they are read and deleted: two signings in one folder would otherwise read each other's files.
files::FolderLock LockSignatureFiles() {
    std::string error;
    files::FolderLock lock = files::FolderLock::Take(text::ToUtf8(kBaseName) + ".lock", kFolderWait, &error);
    if (!lock) runtime::Raise(runtime::kErrPermissionDenied, text::FromUtf8(keyfile_text::kFolderBusy + error));
    return lock;
}

enum class Outcome { Signed, Cancelled, UnknownAnswer };

Outcome SignWithKeyFile(std::u16string& dataToBeSign, VARIANT& signValue, VARIANT& certificate) {
    dlgUnlocking& dialog = UnlockingDialog();
    std::optional<KeyFileSignerObject> keyFileSigner;  // one per call, reused on every retry
    for (;;) {
        Show(dialog);
        if (dialog.cancel()) {
            dialog.Clear(dlgUnlocking::txtPassword);
            dialog.Clear(dlgUnlocking::txtFilePath);
            return Outcome::Cancelled;
        }
        std::u16string baseName(kBaseName);
        if (!keyFileSigner) keyFileSigner.emplace();
        const std::string bytesToSign = text::ToAnsi(dataToBeSign);  // what the key-file signer signs
        files::FolderLock lock = LockSignatureFiles();
        short result;
        {
            const com::SecretBStr password = dialog.TextAsBstr(dlgUnlocking::txtPassword);
            if (password.get() == nullptr) runtime::Raise(runtime::kErrOutOfMemory);
            result = keyFileSigner->Sign(dataToBeSign, dialog.Text(dlgUnlocking::txtFilePath), password.get(),
                                         baseName);
        }
        // Without files to read, the folder is free again before any message waits for the user.
        if (result != keyfilesigner::kSignOk) lock = files::FolderLock();
        switch (result) {
            case keyfilesigner::kSignBadKeyFile:
                Message(keyfile_text::kInvalidKeyFile);
                dialog.Clear(dlgUnlocking::txtFilePath);
                continue;
            case keyfilesigner::kSignBadPassword:
                Message(keyfile_text::kInvalidPin);
                dialog.Clear(dlgUnlocking::txtPassword);
                continue;
            case keyfilesigner::kSignOk: break;
            default: return Outcome::UnknownAnswer;
        }

        dialog.Clear(dlgUnlocking::txtPassword);
        CheckBaseName(baseName);
        const std::u16string certificateFile = baseName + std::u16string(kCertificateExtension);
        const std::u16string signatureFile = baseName + std::u16string(kSignatureExtension);
        Base64Reader base64;
        const std::u16string certificateText = base64.EncodeFile(certificateFile);
        const std::u16string signatureText = base64.EncodeFile(signatureFile);
        runtime::Kill(certificateFile);
        runtime::Kill(signatureFile);
        // The lock keeps other signings of this user out; whatever else put files under those
        // names, a signature that is not the one asked for is never handed on.
        if (!cryptapi::SignatureMatchesCertificate(bytesToSign, signatureText, certificateText))
            runtime::Raise(runtime::kErrPermissionDenied, keyfile_text::kFilesReplaced);
        StoreText(certificate, certificateText);
        StoreText(signValue, signatureText);
        return Outcome::Signed;
    }
}

}  // namespace

bool clsSoftware::clsIcrypto_signing(std::u16string& dataToBeSign, std::u16string& /*signAlg*/,
                                     VARIANT& signValue, VARIANT& certificate) {
    Outcome outcome;
    try {
        outcome = SignWithKeyFile(dataToBeSign, signValue, certificate);
    } catch (...) {
        const runtime::Error error = runtime::CurrentError();
        glngErrorNumber = signer_status::kStepFailed;
        modGeneral::LogError(glngErrorNumber, error.Description());
        return false;
    }
    switch (outcome) {
        case Outcome::Signed: return true;
        case Outcome::Cancelled: return false;  // the status code stays as it was
        case Outcome::UnknownAnswer: break;
    }
    glngErrorNumber = signer_status::kStepFailed;
    modGeneral::LogError(glngErrorNumber, keyfile_text::kUnknownError);
    return false;
}

}  // namespace signer
