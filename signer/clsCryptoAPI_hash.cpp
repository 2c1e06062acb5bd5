// The SHA-1 digest of a text, as base64 text.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "platform/runtime/dll_error.h"
#include "platform/runtime/error.h"
#include "signer/clsCryptoAPI.h"
#include "common/digest_rule.h"
#include "signer/globals.h"
#include "signer/modGeneral.h"
#include "signer/status_codes.h"

namespace signer {

namespace {

// Bounds the length that the provider reports for the hash value (20 for SHA-1).
constexpr DWORD kMaxHashLength = 64;

// Owns one hash object. A failure path destroys it quietly, so the error code recorded for the
// failing call is the one that gets logged.
class HashObject {
public:
    HashObject() = default;
    ~HashObject() {
        if (handle_ != 0) CryptDestroyHash(handle_);
    }
    HashObject(const HashObject&) = delete;
    HashObject& operator=(const HashObject&) = delete;

    HCRYPTHASH* Out() { return &handle_; }
    HCRYPTHASH Get() const { return handle_; }
    void Destroy() { runtime::DllCall(CryptDestroyHash(std::exchange(handle_, 0))); }

private:
    HCRYPTHASH handle_ = 0;
};

// Hands the bytes to digest to its argument (a function that hashes them and answers whether
// that worked); false when they cannot be made.
using DigestInput = std::function<bool(const std::function<bool(std::string_view)>&)>;

// The 20 digest bytes of the input; nullopt when a call fails.
std::optional<std::string> Sha1Of(HCRYPTPROV provider, const DigestInput& input) {
    HashObject hash;
    if (!runtime::DllCall(CryptCreateHash(provider, CALG_SHA1, 0, 0, hash.Out()))) return std::nullopt;
    bool hashed = true;  // false once the provider refused a block
    const bool made = input([&](std::string_view bytes) {
        if (bytes.size() > UINT32_MAX) runtime::Raise(runtime::kErrOverflow);
        return hashed = runtime::DllCall(CryptHashData(hash.Get(), reinterpret_cast<const BYTE*>(bytes.data()),
                                                       static_cast<DWORD>(bytes.size()), 0));
    });
    if (!hashed || !runtime::DllCall(made)) return std::nullopt;
    DWORD length = 0;
    runtime::DllCall(CryptGetHashParam(hash.Get(), HP_HASHVAL, nullptr, &length, 0));
    BYTE value[kMaxHashLength];
    length = std::min(length, kMaxHashLength);
    if (!runtime::DllCall(CryptGetHashParam(hash.Get(), HP_HASHVAL, value, &length, 0))) return std::nullopt;
    hash.Destroy();
    return std::string(reinterpret_cast<const char*>(value), length);
}

}  // namespace

// Every byte of the converted text is digested (a multi-byte code page gives more bytes than
// characters), and a character without an ANSI form is refused rather than digested as "?".
std::u16string clsCryptoAPI::GetHash(std::u16string_view stText) {
    return HashOf([&](const std::function<bool(std::string_view)>& feed) {
        std::string bytes;
        return common::DigestBytes(stText, &bytes) && feed(bytes);
    });
}

std::u16string clsCryptoAPI::GetDocumentHash(std::u16string_view document) {
    return HashOf(
        [&](const std::function<bool(std::string_view)>& feed) { return common::FeedDigestInput(document, feed); });
}

std::u16string clsCryptoAPI::HashOf(const DigestInput& input) {
    try {
        std::optional<std::string> digest = Sha1Of(lngProvider, input);
        if (digest) return EncodeDigest(*digest);
    } catch (...) {
    }
    glngErrorNumber = signer_status::kDigestFailed;
    modGeneral::LogError(glngErrorNumber, modGeneral::GetSystemErrorText(runtime::LastDllError()));
    return {};
}

}  // namespace signer
