/*
 * Computes the digest input and DigestValue that the header describes. WithoutCrLfPairs drops CR
 * LF pairs and DigestBytes turns text into ANSI bytes. FeedDigestInput applies both to the
 * document one block at a time and hands each block's bytes to a callback. DigestValueOf feeds
 * those bytes into an OpenSSL SHA-1 context and writes the 20-byte result with Base64OfBytes.
 * Block ends are moved so that no CR LF pair or surrogate pair is split between two blocks.
 */
#include "common/digest_rule.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <memory>

#include "platform/text/codepage.h"

namespace common {

namespace {
constexpr char16_t kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::u16string WithoutCrLfPairs(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    // Copies the runs between pairs whole.
    for (size_t at = 0;;) {
        // Skips each CR that is last in the text or not followed by LF. For "a\r\rb\r\nc" the loop
        // passes the CRs at 1 and 2 and stops at 4, so "a\r\rb" is copied, at becomes 6, and the
        // result is "a\r\rbc".
        size_t cr = text.find(u'\r', at);
        while (cr != std::u16string_view::npos && (cr + 1 == text.size() || text[cr + 1] != u'\n'))
            cr = text.find(u'\r', cr + 1);
        if (cr == std::u16string_view::npos) {
            out.append(text.substr(at));
            return out;
        }
        out.append(text.substr(at, cr - at));
        // Steps past both characters of the pair. When the pair ends the text, at equals its size
        // and the next substr is empty.
        at = cr + 2;
    }
}

bool DigestBytes(std::u16string_view text, std::string* bytes) { return text::ToAnsiStrict(text, bytes); }

std::u16string Base64OfBytes(std::string_view bytes) {
    std::u16string out;
    // Four characters for every three bytes, rounded up: SHA-1's 20 bytes give 28 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // A short last group is padded with zero bytes, whose characters become "=" below.
        unsigned b1 = static_cast<unsigned char>(bytes[i]);
        unsigned b2 = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        unsigned b3 = i + 2 < bytes.size() ? static_cast<unsigned char>(bytes[i + 2]) : 0;
        out += kAlphabet[b1 >> 2];
        out += kAlphabet[((b1 & 3) << 4) | (b2 >> 4)];
        out += kAlphabet[((b2 & 15) << 2) | (b3 >> 6)];
        out += kAlphabet[b3 & 63];
    }
    // The zero bytes of a short last group encoded as real characters, which are overwritten here.
    // For 20 bytes, 20 % 3 = 2, so only the last character becomes "=".
    switch (bytes.size() % 3) {
        case 1: out.replace(out.size() - 2, 2, u"=="); break;
        case 2: out.back() = u'='; break;
        default: break;
    }
    return out;
}

bool FeedDigestInput(std::u16string_view document, const std::function<bool(std::string_view bytes)>& feed) {
    // Each block loses its CR LF pairs and becomes ANSI bytes. A block that would end between the
    // two characters of a CR LF pair or of a surrogate pair ends one character earlier instead.
    constexpr size_t kBlock = 1 << 16;
    std::string bytes;
    for (size_t at = 0; at < document.size();) {
        size_t end = std::min(document.size(), at + kBlock);
        if (end < document.size()) {
            // Both indexes are valid here: end is below the size and at least at + 1.
            const char16_t last = document[end - 1], next = document[end];
            const bool splitsPair = (last == u'\r' && next == u'\n') ||
                                    (last >= 0xD800 && last <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF);
            // Stepping back one character leaves the block at least kBlock - 1 long, so the loop
            // always advances.
            if (splitsPair) --end;
        }
        if (!DigestBytes(WithoutCrLfPairs(document.substr(at, end - at)), &bytes) || !feed(bytes)) return false;
        at = end;
    }
    return true;
}

std::optional<std::u16string> DigestValueOf(std::u16string_view document) {
    // The deleter frees the context on every return path below.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha1(), nullptr) != 1) return std::nullopt;
    const bool fed = FeedDigestInput(document, [&](std::string_view bytes) {
        return EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) == 1;
    });
    if (!fed) return std::nullopt;
    unsigned char digest[SHA_DIGEST_LENGTH];
    if (EVP_DigestFinal_ex(context.get(), digest, nullptr) != 1) return std::nullopt;
    // SHA_DIGEST_LENGTH is 20, so the value is always 28 characters with one "=".
    return Base64OfBytes(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

}  // namespace common
