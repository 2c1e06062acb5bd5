// The password in the forms OpenSSL is given, in buffers that are wiped when they go.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace keyfilesigner {

// A NUL-terminated byte string in storage of a fixed size, wiped on destruction. It never grows,
// so no copy of the secret is left behind in freed memory.
class SecretText {
public:
    explicit SecretText(std::size_t capacity);
    ~SecretText();
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;

    const char* c_str() const { return data_.get(); }
    std::size_t size() const { return size_; }
    std::string_view view() const { return {data_.get(), size_}; }
    bool IsAscii() const;

    // Appends one byte; the capacity was sized for the whole text.
    void Push(char c);

private:
    std::unique_ptr<char[]> data_;
    std::size_t capacity_;
    std::size_t size_ = 0;
};

// The UTF-16 password as UTF-8, the form OpenSSL turns into the file's BMPString password; a lone
// surrogate becomes U+FFFD.
std::unique_ptr<SecretText> Utf8Password(std::u16string_view password);
// The form older OpenSSL versions made of a UTF-8 password: each byte read as a Latin-1
// character. Files they wrote with a non-ASCII password open only with it.
std::unique_ptr<SecretText> BytesAsLatin1Password(const SecretText& utf8);

}  // namespace keyfilesigner
