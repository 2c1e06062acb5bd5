/*
 * Joins text pieces after measuring the total against a limit that tests may lower, into either a
 * std::u16string or a BSTR.
 */
#include "signer/text_join.h"

#include <algorithm>
#include <atomic>

#include "platform/runtime/error.h"

namespace signer {

namespace {

constexpr LONG kErrOutOfStringSpace = 14;
constexpr char16_t kOutOfStringSpaceText[] = u"Out of string space";
constexpr size_t kMaxTextLength = 0x7FFFFFFF;

// Atomic, so a test may change the limit while other threads join.
std::atomic<size_t> g_limit{kMaxTextLength};

// The length of the joined text; raises "Out of string space" past the limit.
size_t JoinedLength(std::initializer_list<std::u16string_view> pieces) {
    const size_t limit = g_limit.load();
    size_t total = 0;
    for (std::u16string_view piece : pieces) {
        // Comparing against limit - total cannot overflow, since total never exceeds limit; with
        // limit 10, pieces of 6 then 5 raise 14 on the second.
        if (piece.size() > limit - total) runtime::Raise(kErrOutOfStringSpace, kOutOfStringSpaceText);
        total += piece.size();
    }
    return total;
}

}  // namespace

std::u16string JoinTexts(std::initializer_list<std::u16string_view> pieces) {
    std::u16string out;
    out.reserve(JoinedLength(pieces));
    for (std::u16string_view piece : pieces) out += piece;
    return out;
}

com::BStr JoinBstr(std::initializer_list<std::u16string_view> pieces) {
    const size_t length = JoinedLength(pieces);
    // A null source gives a buffer of that length, which the copy below fills completely.
    com::BStr out = com::BStr::Adopt(SysAllocStringLen(nullptr, static_cast<UINT>(length)));
    if (out.get() == nullptr) runtime::Raise(runtime::kErrOutOfMemory);
    char16_t* at = out.get();
    for (std::u16string_view piece : pieces) at = std::copy(piece.begin(), piece.end(), at);
    return out;
}

// Zero means the real 2^31 - 1 limit.
void SetMaxTextLengthForTesting(size_t limit) { g_limit.store(limit == 0 ? kMaxTextLength : limit); }

}  // namespace signer
