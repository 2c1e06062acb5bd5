// The process-wide ANSI code page and conversions between it and UTF-16: tables for single-byte
// pages, the UTF-8 unit (utf8.h) for code page 65001, iconv for the pages of several bytes per
// character. The code page defaults to 1252; a host sets another through SetACP or
// CHEQUESIGN_CODEPAGE. A conversion that refuses sets the thread's last error.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/com/types.h"

inline constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;

UINT GetACP();
// Switches the process's ANSI code page; false when iconv does not know it.
bool SetACP(UINT codePage);

namespace text {

// UTF-16 to ANSI. Characters the code page cannot represent become its default character "?";
// with unmappable non-null, *unmappable tells whether any did.
std::string ToAnsi(std::u16string_view wide, bool* unmappable = nullptr);
// UTF-16 to ANSI that refuses instead: false (and SetLastError(1113)) when any character has no
// mapping; *out is then left empty.
bool ToAnsiStrict(std::u16string_view wide, std::string* out);
// ANSI to UTF-16; bytes that do not decode become U+FFFD.
std::u16string FromAnsi(std::string_view ansi);

// UTF-8 (the UI's text) <-> ANSI, for texts that may be secrets (PINs, passwords): every
// intermediate copy is wiped and the result never moves while it grows, so no copy of the text
// is given back to the heap. Conversion failures are treated as in ToAnsi and FromAnsi.
std::string Utf8ToAnsi(std::string_view utf8);
std::string AnsiToUtf8(std::string_view ansi);
// Characters, not bytes, of an ANSI text in the process's code page.
std::size_t AnsiLength(std::string_view ansi);

// A BSTR's text (null reads as empty).
std::u16string_view View(BSTR text);

}  // namespace text
