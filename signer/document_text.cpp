/*
 * Keeps the call's document as a borrowed view and gives the DOM a BSTR without copying where it
 * can. After Replace, the replacement owns the text and any earlier copy is dropped.
 */
#include "signer/document_text.h"

#include "platform/runtime/error.h"

#include <utility>

namespace signer {

DocumentText DocumentText::OfBstr(BSTR text) {
    return DocumentText(text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view(), text);
}

BSTR DocumentText::Bstr() {
    if (replaced_) return replacement_.get();
    if (bstr_ != nullptr) return bstr_;
    if (copy_.get() == nullptr && !text_.empty()) {
        copy_ = com::BStr(text_);
        if (copy_.get() == nullptr) runtime::Raise(runtime::kErrOutOfMemory);
    }
    return copy_.get();
}

void DocumentText::Replace(com::BStr text) {
    replacement_ = std::move(text);
    replaced_ = true;
    copy_ = com::BStr();
}

}  // namespace signer
