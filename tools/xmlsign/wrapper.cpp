#include "tools/xmlsign/wrapper.h"

#include <vector>

#include "platform/text/codepage.h"
#include "platform/xml/element_tree.h"
#include "signer/digest_rule/xml_signature_ns.h"

namespace xmlsign {

namespace {

constexpr std::u16string_view kWrapperStart = u"<XMLDigitalSignature>";
constexpr std::u16string_view kWrapperEnd = u"</XMLDigitalSignature>";
constexpr std::u16string_view kSignatureTag = u"<Signature";
constexpr std::u16string_view kSignedInfoStart = u"<SignedInfo>";
constexpr std::u16string_view kSignedInfoEnd = u"</SignedInfo>";

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// The start of the last "<Signature" tag (not "<SignatureValue"): the Signature element is the
// wrapper's last child, and nothing inside it can hold such a tag outside a comment.
size_t SignatureStart(std::u16string_view body) {
    for (size_t at = body.rfind(kSignatureTag); at != std::u16string_view::npos;
         at = at == 0 ? std::u16string_view::npos : body.rfind(kSignatureTag, at - 1)) {
        size_t next = at + kSignatureTag.size();
        if (next < body.size() && (IsSpace(body[next]) || body[next] == u'>')) return at;
    }
    return std::u16string_view::npos;
}

// The child of that name in the signature namespace, checked in the given order.
class Children {
public:
    Children(const xmldom::ElementNode& parent, std::string* reason) : parent_(parent), reason_(reason) {}

    const xmldom::ElementNode* Next(std::u16string_view name) {
        if (index_ >= parent_.children.size()) {
            *reason_ = "the " + text::ToUtf8(parent_.name) + " element lacks " + text::ToUtf8(name);
            return nullptr;
        }
        const xmldom::ElementNode& child = parent_.children[index_++];
        if (child.name != name || child.namespaceUri != signer::kXmlSignatureNamespace) {
            *reason_ = "the " + text::ToUtf8(parent_.name) + " element lacks " + text::ToUtf8(name) + " (found " + text::ToUtf8(child.name) +
                       " in its place)";
            return nullptr;
        }
        return &child;
    }
    bool AtEnd() {
        if (index_ == parent_.children.size()) return true;
        *reason_ = "the " + text::ToUtf8(parent_.name) + " element has an unexpected " +
                   text::ToUtf8(parent_.children[index_].name) + " element";
        return false;
    }

private:
    const xmldom::ElementNode& parent_;
    std::string* reason_;
    size_t index_ = 0;
};

std::u16string AttributeOr(const xmldom::ElementNode& e, std::u16string_view name) {
    const std::u16string* value = e.Attribute(name);
    return value ? *value : std::u16string();
}

// The values of the Signature element, in the order the format gives them.
bool ReadSignature(const xmldom::ElementNode& signature, WrapperParts* parts, std::string* reason) {
    if (signature.name != u"Signature" || signature.namespaceUri != signer::kXmlSignatureNamespace)
        return *reason = "the wrapper has no Signature element in the XML-Signature namespace", false;
    Children top(signature, reason);
    const xmldom::ElementNode* signedInfo = top.Next(u"SignedInfo");
    const xmldom::ElementNode* value = signedInfo ? top.Next(u"SignatureValue") : nullptr;
    const xmldom::ElementNode* keyInfo = value ? top.Next(u"KeyInfo") : nullptr;
    if (!keyInfo || !top.AtEnd()) return false;
    Children info(*signedInfo, reason);
    const xmldom::ElementNode* method = info.Next(u"SignatureMethod");
    const xmldom::ElementNode* reference = method ? info.Next(u"Reference") : nullptr;
    if (!reference || !info.AtEnd()) return false;
    Children ref(*reference, reason);
    const xmldom::ElementNode* digestMethod = ref.Next(u"DigestMethod");
    const xmldom::ElementNode* digestValue = digestMethod ? ref.Next(u"DigestValue") : nullptr;
    if (!digestValue || !ref.AtEnd()) return false;
    Children key(*keyInfo, reason);
    const xmldom::ElementNode* data = key.Next(u"X509Data");
    if (!data || !key.AtEnd()) return false;
    Children x509(*data, reason);
    const xmldom::ElementNode* certificate = x509.Next(u"X509Certificate");
    if (!certificate || !x509.AtEnd()) return false;
    parts->signatureMethod = AttributeOr(*method, u"Algorithm");
    parts->referenceUri = AttributeOr(*reference, u"URI");
    parts->digestMethod = AttributeOr(*digestMethod, u"Algorithm");
    parts->digestValue = digestValue->text;
    parts->signatureValue = value->text;
    parts->certificate = certificate->text;
    return true;
}

// SignedInfo exactly as it stands: from its start tag to the first end tag. The text may hold no
// comment, CDATA section or processing instruction, so that first end tag is the element's own
// and the text is the element the values were read from.
bool SignedInfoText(std::u16string_view signatureText, WrapperParts* parts, std::string* reason) {
    size_t start = signatureText.find(kSignedInfoStart);
    size_t end = signatureText.find(kSignedInfoEnd);
    if (start == std::u16string_view::npos || end == std::u16string_view::npos || end < start)
        return *reason = "the SignedInfo element is not written as <SignedInfo>...</SignedInfo>", false;
    std::u16string_view text = signatureText.substr(start, end + kSignedInfoEnd.size() - start);
    if (text.find(u"<!") != std::u16string_view::npos || text.find(u"<?") != std::u16string_view::npos)
        return *reason = "the SignedInfo element holds a comment, CDATA section or processing instruction", false;
    parts->signedInfo = std::u16string(text);
    return true;
}

}  // namespace

std::optional<WrapperParts> SplitWrapper(std::u16string_view wrapper, std::string* reason) {
    while (!wrapper.empty() && IsSpace(wrapper.back())) wrapper.remove_suffix(1);
    if (!wrapper.starts_with(kWrapperStart))
        return *reason = "the text does not start with <XMLDigitalSignature>", std::nullopt;
    if (!wrapper.ends_with(kWrapperEnd))
        return *reason = "the text does not end with </XMLDigitalSignature>", std::nullopt;
    std::u16string_view body =
        wrapper.substr(kWrapperStart.size(), wrapper.size() - kWrapperStart.size() - kWrapperEnd.size());
    size_t at = SignatureStart(body);
    if (at == std::u16string_view::npos) return *reason = "the wrapper has no Signature element", std::nullopt;

    WrapperParts parts;
    parts.document = std::u16string(body.substr(0, at));
    std::u16string_view signatureText = body.substr(at);
    std::optional<xmldom::ElementNode> signature = xmldom::ReadElementTree(signatureText);
    if (!signature) return *reason = "the Signature element is not well-formed XML", std::nullopt;
    if (!ReadSignature(*signature, &parts, reason) || !SignedInfoText(signatureText, &parts, reason))
        return std::nullopt;
    // Only the root element's attributes are read: the document may be large.
    std::optional<xmldom::ElementNode> root = xmldom::ReadElementTree(parts.document, 0);
    if (!root) return *reason = "the signed document is not well-formed XML", std::nullopt;
    if (const std::u16string* id = root->Attribute(u"Id")) {
        parts.documentId = *id;
        parts.documentHasId = true;
    }
    return parts;
}

}  // namespace xmlsign
