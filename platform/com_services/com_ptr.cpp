/*
 * Converts BStr text to and from std::string in the ANSI code page or UTF-8 by passing its UTF-16
 * view to the text library.
 */
#include "platform/com_services/com_ptr.h"

#include "platform/text/codepage.h"
#include "platform/text/utf8.h"

namespace com {

BStr BStr::FromAnsi(std::string_view ansi) { return BStr(text::FromAnsi(ansi)); }
BStr BStr::FromUtf8(std::string_view utf8) { return BStr(text::FromUtf8(utf8)); }
std::string BStr::ToAnsi() const { return text::ToAnsi(view()); }
std::string BStr::ToUtf8() const { return text::ToUtf8(view()); }

}  // namespace com
