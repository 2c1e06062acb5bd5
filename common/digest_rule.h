// What the DigestValue of a signed document covers, in one place for the component that signs
// and the tools that check: the document text less its CR LF pairs, as bytes of the ANSI code
// page, digested with SHA-1 and written as base64.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace common {

// The text with every CR LF pair removed, scanning from the start; a lone CR or LF stays.
std::u16string WithoutCrLfPairs(std::u16string_view text);
// The text's bytes in the ANSI code page. A character the code page cannot represent is refused
// (false, last error 1113) rather than digested as "?".
bool DigestBytes(std::u16string_view text, std::string* bytes);
// Base64 of a byte sequence: the RFC 4648 alphabet, "=" padding, no line breaks.
std::u16string Base64OfBytes(std::string_view bytes);

// The digest input of a document (the text less its CR LF pairs, as ANSI bytes) handed to feed a
// block at a time, so that no whole copy of a large document is made. False when a character
// has no ANSI form (last error 1113), or as soon as feed returns false.
bool FeedDigestInput(std::u16string_view document, const std::function<bool(std::string_view bytes)>& feed);

// The DigestValue a document text must carry (28 characters); nullopt when the text has a
// character without an ANSI form. For checkers: the component digests through its provider.
std::optional<std::u16string> DigestValueOf(std::u16string_view document);

}  // namespace common
