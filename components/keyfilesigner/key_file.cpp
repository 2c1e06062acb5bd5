#include "components/keyfilesigner/key_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/pkcs12.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/files/unique_fd.h"

#include "components/keyfilesigner/key_file_limits.h"
#include "components/keyfilesigner/key_kind.h"
#include "components/keyfilesigner/keyfilesigner_interface.h"
#include "components/keyfilesigner/library_context.h"
#include "components/keyfilesigner/rsa_sha1.h"
#include "components/keyfilesigner/secret_text.h"

namespace keyfilesigner {
namespace {

// The whole file; false when it is missing, unreadable, not a regular file or too large.
bool ReadKeyFile(const std::string& path, std::vector<unsigned char>* bytes) {
    // Non-blocking, so that a FIFO named here is refused below instead of waiting for a writer.
    files::UniqueFd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st{};
    if (!f || ::fstat(f.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxKeyFileBytes)
        return false;
    const files::ReadResult read = files::ReadAll(f.get(), static_cast<std::size_t>(kMaxKeyFileBytes));
    if (read.error != 0) return false;
    bytes->assign(read.bytes.begin(), read.bytes.end());
    return true;
}

// The PKCS#12 structure, bound to our library context so that its decryption finds the legacy
// ciphers; null when the bytes are not PKCS#12.
Pkcs12Ptr Decode(OSSL_LIB_CTX* context, const std::vector<unsigned char>& bytes) {
    PKCS12* p12 = PKCS12_init_ex(NID_pkcs7_data, context, nullptr);
    if (p12 == nullptr || bytes.size() > static_cast<std::size_t>(kMaxKeyFileBytes)) {
        PKCS12_free(p12);
        return nullptr;
    }
    const unsigned char* in = bytes.data();
    // Decoding into the prepared structure keeps its context; a failure frees it and nulls p12.
    d2i_PKCS12(&p12, &in, static_cast<long>(bytes.size()));
    return Pkcs12Ptr(p12);
}

// The password as OpenSSL is to be given it: an empty one is written either as none or as "".
struct PasswordForm {
    const char* text;
    int length;
};

PasswordForm FormOf(const SecretText& password) {
    return {password.c_str(), static_cast<int>(password.size())};
}

// Whether the file's MAC was made with this password; *form becomes the form that matched.
bool MacMatches(PKCS12* p12, const SecretText& password, PasswordForm* form) {
    if (password.size() > 0) {
        *form = FormOf(password);
        return PKCS12_verify_mac(p12, form->text, form->length) == 1;
    }
    for (PasswordForm empty : {PasswordForm{nullptr, 0}, PasswordForm{"", 0}}) {
        if (PKCS12_verify_mac(p12, empty.text, empty.length) == 1) {
            *form = empty;
            return true;
        }
    }
    return false;
}

using P8Ptr = std::unique_ptr<PKCS8_PRIV_KEY_INFO, OpenSslFree<PKCS8_PRIV_KEY_INFO, PKCS8_PRIV_KEY_INFO_free>>;

// What the file holds: its certificates, and its key bags in file order. The keys are decrypted
// only when they are tried, so a match early in the file costs one decryption.
struct Contents {
    std::vector<BagStack> safes;                 // own the bags below
    std::vector<const PKCS12_SAFEBAG*> keyBags;
    std::vector<X509Ptr> certificates;
};

// One bag into contents; false when a certificate cannot be decoded.
bool TakeBag(const PKCS12_SAFEBAG* bag, Contents* contents) {
    switch (PKCS12_SAFEBAG_get_nid(bag)) {
        case NID_keyBag:
        case NID_pkcs8ShroudedKeyBag:
            contents->keyBags.push_back(bag);
            return true;
        case NID_certBag:
            if (PKCS12_SAFEBAG_get_bag_nid(bag) != NID_x509Certificate) return true;
            if (X509* certificate = PKCS12_SAFEBAG_get1_cert(bag)) {
                contents->certificates.emplace_back(certificate);
                return true;
            }
            return false;
        default:
            return true;  // other bags (CRLs, secrets) are not needed
    }
}

enum class Unpacked { Ok, Unreadable, TooMuchWork };

// The bags of the file's safes into contents. Those of its open safes are counted in *work
// already; those of its encrypted safes are counted as they become readable, before any key in
// them is decrypted.
Unpacked Unpack(PKCS12* p12, PasswordForm password, Workload* work, Contents* contents) {
    Pkcs7Stack safes(PKCS12_unpack_authsafes(p12));
    if (!safes) return Unpacked::Unreadable;
    for (int i = 0; i < sk_PKCS7_num(safes.get()); ++i) {
        PKCS7* safe = sk_PKCS7_value(safes.get(), i);
        BagStack bags;
        const int type = OBJ_obj2nid(safe->type);
        switch (type) {
            case NID_pkcs7_data:
                bags.reset(PKCS12_unpack_p7data(safe));
                break;
            case NID_pkcs7_encrypted:
                bags.reset(PKCS12_unpack_p7encdata(safe, password.text, password.length));
                break;
            default:
                continue;
        }
        if (!bags) return Unpacked::Unreadable;
        for (int k = 0; k < sk_PKCS12_SAFEBAG_num(bags.get()); ++k) {
            const PKCS12_SAFEBAG* bag = sk_PKCS12_SAFEBAG_value(bags.get(), k);
            if (type == NID_pkcs7_encrypted && !work->AddBag(bag)) return Unpacked::TooMuchWork;
            if (!TakeBag(bag, contents)) return Unpacked::Unreadable;
        }
        contents->safes.push_back(std::move(bags));
    }
    return Unpacked::Ok;
}

// The DER of a public key: two keys with the same DER are the same key.
std::string PublicKeyDer(EVP_PKEY* key) {
    unsigned char* der = nullptr;
    const int length = i2d_PUBKEY(key, &der);
    if (length <= 0) return {};
    std::string bytes(reinterpret_cast<char*>(der), static_cast<std::size_t>(length));
    OPENSSL_free(der);
    return bytes;
}

// The certificates by the DER of their public key, first one first; one look-up per key keeps a
// file with many keys and certificates from costing their product.
std::unordered_map<std::string, X509*> CertificatesByKey(const std::vector<X509Ptr>& certificates) {
    std::unordered_map<std::string, X509*> byKey;
    for (const X509Ptr& certificate : certificates)
        if (EVP_PKEY* key = X509_get0_pubkey(certificate.get()))
            byKey.emplace(PublicKeyDer(key), certificate.get());
    byKey.erase(std::string());
    return byKey;
}

// A key bag's key: *key null when its algorithm is one OpenSSL cannot read (*kind then names it).
// false when the bag cannot be decrypted.
bool DecodeKey(OSSL_LIB_CTX* context, const PKCS12_SAFEBAG* bag, PasswordForm password, PkeyPtr* key,
               std::string* kind) {
    P8Ptr owned;
    const PKCS8_PRIV_KEY_INFO* p8 = PKCS12_SAFEBAG_get0_p8inf(bag);
    if (PKCS12_SAFEBAG_get_nid(bag) == NID_pkcs8ShroudedKeyBag) {
        // Decrypted in our own context: PKCS12_parse would look for the cipher in the default one.
        owned.reset(PKCS12_decrypt_skey_ex(bag, password.text, password.length, context, nullptr));
        p8 = owned.get();
    }
    if (p8 == nullptr) return false;
    key->reset(EVP_PKCS82PKEY_ex(p8, context, nullptr));
    if (!*key) *kind = UnreadableKeyKind(p8);
    return true;
}

}  // namespace

short OpenKeyFile(const std::string& path, std::u16string_view password, KeyPair* pair, std::string* otherKeys) {
    otherKeys->clear();
    OSSL_LIB_CTX* context = LibraryContext();
    if (context == nullptr) return kSignFailed;
    std::vector<unsigned char> bytes;
    if (path.empty() || path.find('\0') != std::string::npos || !ReadKeyFile(path, &bytes))
        return kSignBadKeyFile;
    Pkcs12Ptr p12 = Decode(context, bytes);
    if (!p12) return kSignBadKeyFile;
    Workload work;
    if (!CountVisibleParts(p12.get(), &work)) return kSignBadKeyFile;

    // No tool writes a password with a NUL inside; many would read it only up to the NUL.
    if (password.find(u'\0') != std::u16string_view::npos) return kSignBadPassword;
    std::unique_ptr<SecretText> utf8 = Utf8Password(password);
    std::unique_ptr<SecretText> latin1;
    PasswordForm chosen = FormOf(*utf8);
    const bool hasMac = PKCS12_mac_present(p12.get()) == 1;
    if (hasMac && !MacMatches(p12.get(), *utf8, &chosen)) {
        if (utf8->IsAscii()) return kSignBadPassword;
        latin1 = BytesAsLatin1Password(*utf8);
        if (!MacMatches(p12.get(), *latin1, &chosen)) return kSignBadPassword;
    }

    // Without a MAC the password is only tested by decrypting the contents.
    const short undecryptable = hasMac ? kSignBadKeyFile : kSignBadPassword;
    Contents contents;
    switch (Unpack(p12.get(), chosen, &work, &contents)) {
        case Unpacked::Ok: break;
        case Unpacked::TooMuchWork: return kSignBadKeyFile;
        case Unpacked::Unreadable: return undecryptable;
    }
    const std::unordered_map<std::string, X509*> certificates = CertificatesByKey(contents.certificates);
    bool rsaKeySeen = false;
    std::vector<std::string> kinds;
    for (const PKCS12_SAFEBAG* bag : contents.keyBags) {
        PkeyPtr key;
        std::string kind;
        if (!DecodeKey(context, bag, chosen, &key, &kind)) return undecryptable;
        if (key && IsRsaKey(key.get())) {
            rsaKeySeen = true;
            auto match = certificates.find(PublicKeyDer(key.get()));
            if (match == certificates.end()) continue;  // no certificate goes with this key
            pair->key = std::move(key);
            pair->certificate.reset(X509_dup(match->second));
            return pair->certificate ? kSignOk : kSignFailed;
        }
        if (key) kind = KeyKind(key.get());
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
    }
    if (!rsaKeySeen) *otherKeys = JoinKinds(kinds);
    return kSignBadKeyFile;
}

}  // namespace keyfilesigner
