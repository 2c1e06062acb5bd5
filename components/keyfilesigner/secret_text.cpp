#include "components/keyfilesigner/secret_text.h"

#include <openssl/crypto.h>

namespace keyfilesigner {

SecretText::SecretText(std::size_t capacity) : data_(new char[capacity + 1]), capacity_(capacity) {
    data_[0] = '\0';
}

SecretText::~SecretText() { OPENSSL_cleanse(data_.get(), capacity_ + 1); }

bool SecretText::IsAscii() const {
    for (std::size_t i = 0; i < size_; ++i)
        if (static_cast<unsigned char>(data_[i]) >= 0x80) return false;
    return true;
}

void SecretText::Push(char c) {
    if (size_ == capacity_) return;  // sized by the callers below, never reached
    data_[size_++] = c;
    data_[size_] = '\0';
}

namespace {

void PushUtf8(SecretText& out, char32_t c) {
    if (c < 0x80) {
        out.Push(static_cast<char>(c));
    } else if (c < 0x800) {
        out.Push(static_cast<char>(0xC0 | (c >> 6)));
        out.Push(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.Push(static_cast<char>(0xE0 | (c >> 12)));
        out.Push(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.Push(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.Push(static_cast<char>(0xF0 | (c >> 18)));
        out.Push(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.Push(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.Push(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::unique_ptr<SecretText> Utf8Password(std::u16string_view password) {
    // At most three bytes for each UTF-16 unit (a surrogate pair: two units, four bytes).
    auto out = std::make_unique<SecretText>(password.size() * 3);
    for (std::size_t i = 0; i < password.size(); ++i) {
        const char16_t c = password[i];
        if (IsHigh(c) && i + 1 < password.size() && IsLow(password[i + 1])) {
            PushUtf8(*out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(password[i + 1]) - 0xDC00));
            ++i;
        } else if (IsHigh(c) || IsLow(c)) {
            PushUtf8(*out, 0xFFFD);
        } else {
            PushUtf8(*out, c);
        }
    }
    return out;
}

std::unique_ptr<SecretText> BytesAsLatin1Password(const SecretText& utf8) {
    auto out = std::make_unique<SecretText>(utf8.size() * 2);
    for (char byte : utf8.view()) PushUtf8(*out, static_cast<unsigned char>(byte));
    return out;
}

}  // namespace keyfilesigner
