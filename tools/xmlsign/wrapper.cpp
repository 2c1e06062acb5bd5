/*
 * Splits a signed text into its document part and its Signature element, and words why a document
 * part is refused. SplitWrapper trims trailing XML white space, checks the fixed wrapper tags,
 * then takes the last "<Signature" start tag in the body as the element to read strictly, with
 * everything before it as the document. NotADocumentReason walks the same tag search backwards
 * through the document. Both report failures through NotInLayout, and results are views into the
 * caller's text.
 */
#include "tools/xmlsign/wrapper.h"

#include "common/xml_signature_ns.h"
#include "tools/xmlsign/xml_chars.h"

namespace xmlsign {

namespace {

constexpr std::u16string_view kWrapperStart = u"<XMLDigitalSignature>";
constexpr std::u16string_view kWrapperEnd = u"</XMLDigitalSignature>";
constexpr std::u16string_view kSignatureTag = u"<Signature";


bool NotInLayout(const std::string& found, std::string* reason) {
    *reason = "the wrapper is not in the signer's layout: " + found;
    return false;
}

// The start of the last "<Signature" tag (not "<SignatureValue") before `before`.
size_t SignatureStart(std::u16string_view body, size_t before = std::u16string_view::npos) {
    // Nothing can start before 0, and this also keeps before - 1 from wrapping round.
    if (before == 0) return std::u16string_view::npos;
    // rfind's position is the last allowed start, so before - 1 keeps each match strictly before
    // `before`: after a hit at 40, the next search starts at 39.
    for (size_t at = body.rfind(kSignatureTag, before == std::u16string_view::npos ? before : before - 1);
         at != std::u16string_view::npos; at = at == 0 ? std::u16string_view::npos : body.rfind(kSignatureTag, at - 1)) {
        size_t next = at + kSignatureTag.size();
        // A tag cut off at the very end of the text is never taken.
        if (next < body.size() && (IsXmlSpace(body[next]) || body[next] == u'>' || body[next] == u'/')) return at;
    }
    return std::u16string_view::npos;
}

}  // namespace

std::optional<WrapperParts> SplitWrapper(std::u16string_view wrapper, std::string* reason) {
    while (!wrapper.empty() && IsXmlSpace(wrapper.back())) wrapper.remove_suffix(1);
    // Only trailing white space was trimmed, so leading white space fails here.
    if (!wrapper.starts_with(kWrapperStart))
        return NotInLayout("the text does not start with <XMLDigitalSignature>", reason), std::nullopt;
    if (!wrapper.ends_with(kWrapperEnd))
        return NotInLayout("the text does not end with </XMLDigitalSignature>", reason), std::nullopt;
    std::u16string_view body =
        wrapper.substr(kWrapperStart.size(), wrapper.size() - kWrapperStart.size() - kWrapperEnd.size());
    // Taking the last tag leaves any earlier "<Signature" inside the document part.
    size_t at = SignatureStart(body);
    if (at == std::u16string_view::npos) return NotInLayout("no Signature element", reason), std::nullopt;

    WrapperParts parts;
    std::string found;
    std::optional<SignatureLayout> signature = ReadSignatureLayout(body.substr(at), &found);
    if (!signature) return NotInLayout(found, reason), std::nullopt;
    parts.signature = std::move(*signature);
    parts.document = body.substr(0, at);
    return parts;
}

std::string NotADocumentReason(std::u16string_view document) {
    for (size_t at = SignatureStart(document); at != std::u16string_view::npos; at = SignatureStart(document, at)) {
        const size_t close = document.find(u'>', at);
        // Only the text up to the first '>' is searched, and a tag with no '>' is skipped.
        if (close != std::u16string_view::npos &&
            document.substr(at, close - at).find(common::kXmlSignatureNamespace) != std::u16string_view::npos) {
            std::string reason;
            NotInLayout("a second Signature element", &reason);
            return reason;
        }
    }
    return "the signed document is not well-formed XML";
}

}  // namespace xmlsign
