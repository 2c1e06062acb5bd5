/*
 * Answers FormatMessageA calls for system message codes from a fixed table of English texts
 * instead of asking the system. Only requests with FORMAT_MESSAGE_FROM_SYSTEM, optionally
 * FORMAT_MESSAGE_IGNORE_INSERTS and low-byte bits, into a buffer the caller supplies are served.
 * The source, language and argument parameters are ignored. Each failure sets the last error and
 * returns 0.
 */
#include "platform/crypt/system_message.h"

#include <cstring>

#include "platform/com/last_error.h"
#include "platform/crypt/errors.h"
#include "platform/registry/registry.h"
#include "platform/text/codepage.h"

namespace {

// One table entry: a message code and its text, which has no line ending of its own.
struct Message {
    DWORD code;
    const char* text;
};

// Our own wording; the CR LF that ends every message is added when it is read.
constexpr Message kMessages[] = {
    {static_cast<DWORD>(ERROR_SUCCESS), "The operation completed successfully."},
    {static_cast<DWORD>(ERROR_ACCESS_DENIED), "Access is denied."},
    {static_cast<DWORD>(ERROR_INVALID_HANDLE), "The handle is invalid."},
    {static_cast<DWORD>(ERROR_INVALID_PARAMETER), "The parameter is incorrect."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {static_cast<DWORD>(ERROR_MORE_DATA), "More data is available."},
    {ERROR_MR_MID_NOT_FOUND, "The system cannot find message text for the message number."},
    {ERROR_NO_UNICODE_TRANSLATION,
     "No mapping for the Unicode character exists in the target multi-byte code page."},
    {NTE_BAD_UID, "The handle does not name an open provider context."},
    {NTE_BAD_HASH, "The handle does not name an open hash object."},
    {NTE_BAD_KEY, "The key handle is not valid."},
    {NTE_BAD_ALGID, "The provider does not support the requested algorithm."},
    {NTE_BAD_FLAGS, "The flags given are not valid for this call."},
    {NTE_BAD_TYPE, "The provider does not know the requested parameter."},
    {NTE_BAD_HASH_STATE, "The hash object has been finished and takes no more data."},
    {NTE_NO_MEMORY, "The provider ran out of memory."},
    {NTE_EXISTS, "The key container already exists."},
    {NTE_BAD_KEYSET, "The key container does not exist."},
    {NTE_PROV_TYPE_NOT_DEF, "No provider is installed for the requested provider type."},
    {NTE_KEYSET_NOT_DEF, "The requested provider is not installed."},
    {NTE_PROV_TYPE_NO_MATCH, "The provider is not of the requested provider type."},
    {NTE_BAD_KEYSET_PARAM, "The key container name is not valid."},
    {NTE_FAIL, "An internal error occurred in the provider."},
};

// The only flags served; any other flag, outside the low byte, makes the call fail.
constexpr DWORD kServedFlags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
// Bits in this low byte are accepted but do not change the text given back.
constexpr DWORD kWidthMask = 0xFF;

// Linear search through the table; the first entry with the code wins, and nullptr means the code
// has no text.
const char* FindMessage(DWORD code) {
    for (const Message& m : kMessages)
        if (m.code == code) return m.text;
    return nullptr;
}

}  // namespace

DWORD FormatMessageA(DWORD flags, const void*, DWORD messageId, DWORD, char* buffer, DWORD size,
                     void*) {
    // The check runs before any lookup, so a bad call fails with ERROR_INVALID_PARAMETER even for
    // a known code.
    if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || (flags & ~(kServedFlags | kWidthMask)) != 0 ||
        buffer == nullptr) {
        SetLastError(static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        return 0;
    }
    const char* text = FindMessage(messageId);
    if (text == nullptr) {
        // This code has its own table entry, so a caller can then format this failure too.
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    size_t length = std::strlen(text);
    if (length + 3 > size) {  // the text, CR LF and the terminating NUL
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, text, length);
    // Copies three bytes: CR, LF and the NUL of the literal.
    std::memcpy(buffer + length, "\r\n", 3);
    // The count leaves out the NUL. For "Access is denied." (17 characters) size must be at least
    // 20, and 19 is returned.
    return static_cast<DWORD>(length + 2);
}
