#include "components/keyfilesigner/key_file_signer.h"

#include <openssl/err.h>

#include <string>

#include "components/keyfilesigner/key_file.h"
#include "components/keyfilesigner/keyfilesigner_interface.h"
#include "components/keyfilesigner/library_context.h"
#include "components/keyfilesigner/output_files.h"
#include "components/keyfilesigner/rsa_sha1.h"
#include "platform/com/dispatch_error.h"
#include "platform/com_services/secret_bstr.h"
#include "platform/files/current_dir.h"
#include "platform/text/codepage.h"
#include "platform/text/utf8.h"

namespace keyfilesigner {
namespace {

const IID kDispatchInterface = MakeGuid(kIid);

// The text a VARIANT argument holds, without copying it when it is a string. Any other value is
// converted; the converted copy is wiped when it goes, as it may be the password.
class TextArgument {
public:
    explicit TextArgument(const VARIANT* arg) {
        if (arg->vt == VT_BSTR) {
            text_ = text::View(arg->bstrVal);
        } else if (arg->vt == (VT_BSTR | VT_BYREF) && arg->pbstrVal != nullptr) {
            text_ = text::View(*arg->pbstrVal);
        } else {
            VARIANT converted;
            VariantInit(&converted);
            HRESULT hr = VariantChangeType(&converted, arg, 0, VT_BSTR);
            if (FAILED(hr)) throw com::DispatchError(DISP_E_TYPEMISMATCH, "an argument is not text", kProgId);
            converted_ = com::SecretBStr::Adopt(converted.bstrVal);
            text_ = converted_.view();
        }
    }

    std::u16string_view view() const { return text_; }

private:
    com::SecretBStr converted_;
    std::u16string_view text_;
};

// A base name that stays in the current directory.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

std::string DerOf(X509* certificate) {
    unsigned char* der = nullptr;
    const int length = i2d_X509(certificate, &der);
    if (length <= 0) return {};
    std::string bytes(reinterpret_cast<char*>(der), static_cast<size_t>(length));
    OPENSSL_free(der);
    return bytes;
}

// Errors OpenSSL queued during the call are dropped when it ends, so the host's thread does not
// find ours in its error queue.
class ErrorQueueScope {
public:
    ErrorQueueScope() { ERR_set_mark(); }
    ~ErrorQueueScope() { ERR_pop_to_mark(); }
    ErrorQueueScope(const ErrorQueueScope&) = delete;
    ErrorQueueScope& operator=(const ErrorQueueScope&) = delete;
};

}  // namespace

HRESULT KeyFileSigner::QueryInterface(REFIID iid, void** object) {
    return com::QueryFrom(iid, object, {{IID_IDispatch, this}, {kDispatchInterface, this}});
}

short KeyFileSigner::Sign(BSTR* text, VARIANT* keyFilePath, VARIANT* password, BSTR* baseName) {
    ErrorQueueScope errors;
    const std::string base = text::ToUtf8(text::View(*baseName));
    if (!IsPlainName(base)) return kSignBadBaseName;
    // The caller reads both files back by name: only a folder in which no other user can rename or
    // replace them keeps those names ours until then.
    if (std::string risk = files::CurrentDirectoryRisk(); !risk.empty())
        throw com::DispatchError(E_ACCESSDENIED, "the signature files cannot be left safely: " + risk, kProgId);

    KeyPair pair;
    {
        TextArgument path(keyFilePath);
        TextArgument secret(password);
        std::string otherKeys;
        const short opened = OpenKeyFile(text::ToUtf8(path.view()), secret.view(), &pair, &otherKeys);
        // Signing needs RSA: a file that only holds other kinds of key is not worth another try.
        if (!otherKeys.empty())
            throw com::DispatchError(E_INVALIDARG, "the key file holds no RSA key (it holds " + otherKeys + ")", kProgId);
        if (opened != kSignOk) return opened;
    }

    // The same bytes the token path signs: the text in the ANSI code page.
    std::string signature;
    if (!SignSha1(LibraryContext(), pair.key.get(), text::ToAnsi(text::View(*text)), &signature))
        return kSignFailed;
    const std::string certificate = DerOf(pair.certificate.get());
    if (certificate.empty()) return kSignFailed;
    std::string writeError;
    if (!WriteOutputFiles(base, signature, certificate, &writeError))
        throw com::DispatchError(E_ACCESSDENIED, "the signature files cannot be written: " + writeError, kProgId);
    return kSignOk;
}

const com::DispatchMap<KeyFileSigner>& KeyFileSigner::Map() {
    static const com::DispatchMap<KeyFileSigner> map(
        kProgId, {
                     {kDispSign, kSignName, VT_I2,
                      {VT_BSTR | VT_BYREF, VT_VARIANT | VT_BYREF, VT_VARIANT | VT_BYREF, VT_BSTR | VT_BYREF},
                      &KeyFileSigner::Sign},
                 });
    return map;
}

}  // namespace keyfilesigner
