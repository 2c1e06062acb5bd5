// The document text of one signing call. It starts as the caller's own text, read where it lies
// (the host's BSTR, or a text of the caller's), and the Id step replaces it with the DOM's
// serialization, kept as the BSTR the DOM wrote so that it goes back to the host as it is: no
// copy of a large document is made on the way in or out.
#pragma once

#include <string_view>

#include "platform/com_services/com_ptr.h"

namespace signer {

class DocumentText {
public:
    // Borrows the host's BSTR (null reads as empty text) for as long as the call runs.
    static DocumentText OfBstr(BSTR text);
    // Borrows the text for as long as the call runs.
    explicit DocumentText(std::u16string_view text) : text_(text) {}
    DocumentText(const DocumentText&) = delete;
    DocumentText& operator=(const DocumentText&) = delete;
    DocumentText(DocumentText&&) = default;

    std::u16string_view View() const { return replaced_ ? replacement_.view() : text_; }
    // The text as a BSTR, for the DOM: the host's own or the replacement; a text that came
    // without one is copied into a BSTR here, once.
    BSTR Bstr();
    void Replace(com::BStr text);
    bool Replaced() const { return replaced_; }
    // The replacement, handed over; an empty BStr when the text was not replaced.
    com::BStr TakeReplacement() { return std::move(replacement_); }

private:
    DocumentText(std::u16string_view text, BSTR bstr) : text_(text), bstr_(bstr) {}

    std::u16string_view text_;
    BSTR bstr_ = nullptr;  // the BSTR that holds text_, if any; not owned
    com::BStr copy_;       // text_ as a BSTR, made when one was needed
    com::BStr replacement_;
    bool replaced_ = false;
};

}  // namespace signer
