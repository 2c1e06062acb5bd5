// A test double of the key-file signer class, registered under its class identifier, for the
// answers the real signer does not give (1, -1, a text), failed calls, a changed base name and
// files that are not the signature asked for. It signs with a key of its own, counts its
// instances and logs every call.
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "components/keyfilesigner/keyfilesigner_interface.h"
#include "platform/com/object.h"
#include "platform/com_services/dispatch_object.h"
#include "platform/text/codepage.h"
#include "platform/text/utf8.h"
#include "tests/fakes/fake_keyfilesigner_api.h"

// C linkage and default visibility let tests look these functions up by name in the loaded module.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// One state shared by every instance. The exported functions set it, and fake_keyfilesigner_reset
// puts it back to these defaults.
struct State {
    std::vector<std::string> answers{"0"};
    // Index of the next answer. Reads are clamped to the last answer, so the last one repeats.
    std::size_t next = 0;
    HRESULT failure = S_OK;
    std::string failureText;
    // When set, each call replaces the base name argument with this text.
    std::optional<std::string> rename;
    bool forge = false;
    std::string log;
    // live goes up in each constructor and down in each destructor. created only grows, and it
    // numbers instances.
    long live = 0;
    long created = 0;
};

State g_state;

std::string Utf8(BSTR text) { return text::ToUtf8(text::View(text)); }

// If the file cannot be opened, nothing is written and no error is reported.
void WriteFile(const std::string& name, const std::string& content) {
    if (FILE* f = std::fopen(name.c_str(), "wb")) {
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }
}

// The double's key and its self-signed certificate (DER), made once per process.
struct Identity {
    EVP_PKEY* key = nullptr;
    std::string certificate;
};

const Identity& OwnIdentity() {
    // The function-local static is built on first use, so the certificate and every signature
    // share one key. The certificate is self-issued (issuer equals subject) and valid from now for
    // 86400 seconds.
    static const Identity identity = [] {
        Identity made;
        made.key = EVP_RSA_gen(1024);
        X509* x = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
        X509_gmtime_adj(X509_getm_notBefore(x), 0);
        X509_gmtime_adj(X509_getm_notAfter(x), 86400);
        X509_NAME_add_entry_by_txt(X509_get_subject_name(x), "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("Key File Double"), -1, -1, 0);
        X509_set_issuer_name(x, X509_get_subject_name(x));
        X509_set_pubkey(x, made.key);
        X509_sign(x, made.key, EVP_sha256());
        unsigned char* der = nullptr;
        const int length = i2d_X509(x, &der);
        made.certificate.assign(reinterpret_cast<char*>(der), static_cast<std::size_t>(length));
        OPENSSL_free(der);
        X509_free(x);
        return made;
    }();
    return identity;
}

// The RSA-SHA1 signature of the bytes with the double's key.
std::string SignatureOf(const std::string& bytes) {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // The buffer starts at the key's maximum signature size and is cut to the length
    // EVP_DigestSign reports.
    std::string signature(EVP_PKEY_get_size(OwnIdentity().key), '\0');
    std::size_t length = signature.size();
    EVP_DigestSignInit(context, nullptr, EVP_sha1(), nullptr, OwnIdentity().key);
    EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
                   reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    EVP_MD_CTX_free(context);
    signature.resize(length);
    return signature;
}

void Answer(const std::string& answer, VARIANT* result) {
    VariantInit(result);
    char* end = nullptr;
    const long value = std::strtol(answer.c_str(), &end, 10);
    // The whole string must parse in base 10 and fit 16 bits. "-1" becomes VT_I2 -1, while
    // "40000", "1x" or an empty string become text.
    if (!answer.empty() && *end == '\0' && value >= -32768 && value <= 32767) {
        result->vt = VT_I2;
        result->iVal = static_cast<SHORT>(value);
    } else {
        result->vt = VT_BSTR;
        result->bstrVal = SysAllocString(text::FromUtf8(answer).c_str());
    }
}

class FakeKeyFileSigner : public com::DispatchObject<IDispatch> {
public:
    // created gives each instance its number, starting at 1 after a reset.
    FakeKeyFileSigner() : number_(++g_state.created) { ++g_state.live; }
    ~FakeKeyFileSigner() override { --g_state.live; }

    HRESULT QueryInterface(REFIID iid, void** object) override {
        static const IID kIid = MakeGuid(keyfilesigner::kIid);
        return com::QueryFrom(iid, object, {{kIid, this}, {IID_IDispatch, this}});
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }

    // Arguments arrive last first: base name, password, path, text.
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                   UINT*) override {
        if (id != keyfilesigner::kDispSign) return DISP_E_MEMBERNOTFOUND;
        if (params == nullptr || params->cArgs != 4) return DISP_E_BADPARAMCOUNT;
        VARIANT* args = params->rgvarg;
        // args[0] (base name) and args[3] (text) arrive by reference, the other two by value.
        if (args[0].vt != (VT_BYREF | VT_BSTR) || args[1].vt != VT_BSTR || args[2].vt != VT_BSTR ||
            args[3].vt != (VT_BYREF | VT_BSTR))
            return DISP_E_TYPEMISMATCH;
        BSTR* baseName = args[0].pbstrVal;
        // The call is logged before the failure check, so failed calls appear in the log too.
        g_state.log += std::to_string(number_) + ":" + Utf8(args[2].bstrVal) + "|" + Utf8(args[1].bstrVal) + "|" +
                       Utf8(*baseName) + "\n";
        if (g_state.failure != S_OK) {
            if (info != nullptr) {
                *info = EXCEPINFO{};
                info->scode = g_state.failure;
                info->bstrDescription = SysAllocString(text::FromUtf8(g_state.failureText).c_str());
            }
            return DISP_E_EXCEPTION;
        }
        if (g_state.rename) {
            // The old name is freed and replaced, so the caller sees the new name and the files
            // are written under it.
            SysFreeString(*baseName);
            *baseName = SysAllocString(text::FromUtf8(*g_state.rename).c_str());
        }
        // Clamped to the last answer, so answers "1,0" give 1, then 0 on every later call.
        const std::string& answer = g_state.answers[std::min(g_state.next, g_state.answers.size() - 1)];
        ++g_state.next;
        if (answer == "0") {
            // The text's code-page bytes, as the real signer signs them; a forgery signs others.
            const std::string text = text::ToAnsi(text::View(*args[3].pbstrVal));
            WriteFile(Utf8(*baseName) + ".cer", OwnIdentity().certificate);
            WriteFile(Utf8(*baseName) + ".sig", SignatureOf(g_state.forge ? text + " and more" : text));
        }
        // The files are written even when the caller asks for no result.
        if (result != nullptr) Answer(answer, result);
        return S_OK;
    }

private:
    long number_;
};

}  // namespace

FAKE_EXPORT void fake_keyfilesigner_reset(void) { g_state = State(); }

// A null string gives "0", and so does an empty one, because getline then yields no field.
FAKE_EXPORT void fake_keyfilesigner_answer(const char* answers) {
    g_state.answers.clear();
    g_state.next = 0;
    std::istringstream in(answers ? answers : "0");
    for (std::string answer; std::getline(in, answer, ',');) g_state.answers.push_back(answer);
    if (g_state.answers.empty()) g_state.answers.push_back("0");
}

// Passing scode 0 stores S_OK, so calls succeed again.
FAKE_EXPORT void fake_keyfilesigner_fail(long scode, const char* description) {
    g_state.failure = static_cast<HRESULT>(scode);
    g_state.failureText = description ? description : "";
}

FAKE_EXPORT void fake_keyfilesigner_rename(const char* baseName) {
    // A null name stores nullopt, which leaves the base name alone.
    g_state.rename = baseName ? std::optional<std::string>(baseName) : std::nullopt;
}

FAKE_EXPORT void fake_keyfilesigner_forge(int on) { g_state.forge = on != 0; }

FAKE_EXPORT long fake_keyfilesigner_live(void) { return g_state.live; }
FAKE_EXPORT long fake_keyfilesigner_created(void) { return g_state.created; }
FAKE_EXPORT const char* fake_keyfilesigner_log(void) { return g_state.log.c_str(); }

// Hands out a class object only for the signer's class identifier, via com::GetClassObject.
FAKE_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    static const CLSID kClsid = MakeGuid(keyfilesigner::kClsid);
    return com::GetClassObject<FakeKeyFileSigner>(clsid, kClsid, iid, object);
}
