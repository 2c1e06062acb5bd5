/*
 * Keeps password bytes in fixed buffers wiped on destruction, and builds the UTF-8 and
 * Latin-1-read forms of a UTF-16 password, each sized for the worst case up front so Push never
 * runs out.
 */
#include "components/keyfilesigner/secret_text.h"

#include "platform/secret/wipe.h"
#include "platform/text/utf8.h"

namespace keyfilesigner {

// One byte beyond capacity holds the terminator, so a full buffer stays NUL-terminated; the
// destructor wipes all capacity + 1 bytes.
SecretText::SecretText(std::size_t capacity) : data_(new char[capacity + 1]), capacity_(capacity) {
    data_[0] = '\0';
}

SecretText::~SecretText() { secret::Wipe(data_.get(), capacity_ + 1); }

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
    text::PutUtf8(c, [&out](char byte) { out.Push(byte); });
}

}  // namespace

std::unique_ptr<SecretText> Utf8Password(std::u16string_view password) {
    // At most three bytes for each UTF-16 unit (a surrogate pair: two units, four bytes).
    auto out = std::make_unique<SecretText>(password.size() * 3);
    for (std::size_t i = 0, units; i < password.size(); i += units) {
        const char32_t c = text::CodePointAt(password, i, &units);
        PushUtf8(*out, text::IsSurrogate(c) ? text::kReplacementCharacter : c);
    }
    return out;
}

std::unique_ptr<SecretText> BytesAsLatin1Password(const SecretText& utf8) {
    // A byte read as a Latin-1 character needs at most two UTF-8 bytes: 0xC3 becomes C3 83.
    auto out = std::make_unique<SecretText>(utf8.size() * 2);
    for (char byte : utf8.view()) PushUtf8(*out, static_cast<unsigned char>(byte));
    return out;
}

}  // namespace keyfilesigner
