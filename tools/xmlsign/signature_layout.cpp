/*
 * Reads a Signature element in two passes that must agree. Reader walks the text by hand against
 * the static Spec table, from kSignature through its children in table order, and stops at the
 * first thing the table does not allow. Along the way it fills a SignatureLayout with the
 * attribute values, the raw element texts and a view of SignedInfo as it stands.
 * xmldom::ReadElementTree then reads the same text as an XML reader would, and ReadsTheSame
 * compares that tree with the table and with the values already taken. Any failure puts a phrase
 * in *found and yields nullopt.
 */
#include "tools/xmlsign/signature_layout.h"

#include <span>

#include "platform/text/utf8.h"
#include "platform/xml/element_tree.h"
#include "common/xml_signature_ns.h"
#include "tools/xmlsign/xml_chars.h"

namespace xmlsign {

namespace {

using Field = std::u16string SignatureLayout::*;

// One element the signer writes: its name, the one attribute it carries (or none) and where the
// attribute's value or the element's text goes, and its children in order.
struct Spec {
    std::u16string_view name;
    // Empty when the element takes no attribute; then any attribute written on it fails.
    std::u16string_view attribute;
    // Where Attribute stores the value; null for Signature, whose xmlns value is only compared
    // with the signature namespace.
    Field attributeValue;
    // Where the character data goes; null means only white space may stand between the tags.
    Field text;
    std::span<const Spec> children;
};

using L = SignatureLayout;
constexpr std::u16string_view kNamespaceAttribute = u"xmlns";

const Spec kReferenceChildren[] = {
    {u"DigestMethod", u"Algorithm", &L::digestMethod, nullptr, {}},
    {u"DigestValue", {}, nullptr, &L::digestValue, {}},
};
const Spec kSignedInfoChildren[] = {
    {u"SignatureMethod", u"Algorithm", &L::signatureMethod, nullptr, {}},
    {u"Reference", u"URI", &L::referenceUri, nullptr, kReferenceChildren},
};
const Spec kX509DataChildren[] = {{u"X509Certificate", {}, nullptr, &L::certificate, {}}};
const Spec kKeyInfoChildren[] = {{u"X509Data", {}, nullptr, nullptr, kX509DataChildren}};
const Spec kSignatureChildren[] = {
    {u"SignedInfo", {}, nullptr, nullptr, kSignedInfoChildren},
    {u"SignatureValue", {}, nullptr, &L::signatureValue, {}},
    {u"KeyInfo", {}, nullptr, nullptr, kKeyInfoChildren},
};
const Spec kSignature{u"Signature", kNamespaceAttribute, nullptr, nullptr, kSignatureChildren};


// Shows at most 40 UTF-16 units, with CR, LF and tab turned to spaces so a message stays on one
// line, and "..." inside the closing quote when text was cut off.
std::string Quoted(std::u16string_view text) {
    constexpr size_t kShown = 40;
    std::string shown = text::ToUtf8(text.substr(0, kShown));
    for (char& c : shown)
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    return "\"" + shown + (text.size() > kShown ? "...\"" : "\"");
}

// Reads the text from the start, element by element, as the layout table says it must be.
class Reader {
public:
    Reader(std::u16string_view text, SignatureLayout* layout, std::string* found)
        : text_(text), layout_(layout), found_(found) {}

    // Starts at offset 0, so the text must begin with "<Signature"; leading white space counts as
    // text where Signature belongs.
    bool Signature() {
        if (!Element(kSignature, u"the wrapper")) return false;
        SkipSpace();
        if (at_ < text_.size()) return Fail("text or markup after the Signature element");
        return true;
    }

private:
    bool Fail(const std::string& what) {
        *found_ = what;
        return false;
    }
    void SkipSpace() {
        while (at_ < text_.size() && IsXmlSpace(text_[at_])) ++at_;
    }
    // Advances only on a match, so callers can try several prefixes one after another from the
    // same place.
    bool Next(std::u16string_view expected) {
        if (text_.substr(at_).starts_with(expected)) return at_ += expected.size(), true;
        return false;
    }
    // Stops at white space, one of > / = <, or the end; the view may be empty, which Attribute
    // rejects and StartTag's name comparison refuses.
    std::u16string_view NameAt() {
        size_t end = at_;
        while (end < text_.size() && !IsXmlSpace(text_[end]) && text_[end] != u'>' && text_[end] != u'/' &&
               text_[end] != u'=' && text_[end] != u'<')
            ++end;
        std::u16string_view name = text_.substr(at_, end - at_);
        at_ = end;
        return name;
    }

    // At "<!" or "<?": what it is, named for the message.
    bool OtherMarkup(std::u16string_view parent) {
        const std::string where = " inside " + text::ToUtf8(parent);
        // at_ stands on the "<" here, because both callers step back onto it before calling.
        if (Next(u"<!--")) return Fail("a comment" + where);
        if (Next(u"<![CDATA[")) return Fail("a CDATA section" + where);
        if (Next(u"<!DOCTYPE")) return Fail("a document type declaration" + where);
        if (Next(u"<?")) return Fail("a processing instruction" + where);
        return Fail("markup " + Quoted(text_.substr(at_, 12)) + where);
    }

    // Character data up to the next "<": white space only, unless the element holds a value.
    bool Text(const Spec& spec, std::u16string* value) {
        // The run ends at the next "<", where a child or the end tag must begin; no "<" at all
        // means the text ended inside this element.
        size_t end = text_.find(u'<', at_);
        if (end == std::u16string_view::npos) return Fail("the end of the text inside " + text::ToUtf8(spec.name));
        std::u16string_view chars = text_.substr(at_, end - at_);
        at_ = end;
        // No "&" passes, even in a value element, so the values kept are the characters as
        // written, with nothing to expand.
        if (chars.find(u'&') != std::u16string_view::npos)
            return Fail("an entity or character reference inside " + text::ToUtf8(spec.name));
        // Appends, so a value gathers every run of text in its element; the value elements in the
        // table have no children, so each gets a single run.
        if (value != nullptr) {
            *value += chars;
        } else if (!IsXmlBlank(chars)) {
            return Fail("text " + Quoted(chars) + " inside " + text::ToUtf8(spec.name));
        }
        return true;
    }

    bool Attribute(const Spec& spec, bool* seen) {
        // The whole attribute is read before its name is judged, so the failure message can name
        // it.
        std::u16string_view name = NameAt();
        SkipSpace();
        if (name.empty() || !Next(u"=")) return Fail("a malformed start tag of " + text::ToUtf8(spec.name));
        SkipSpace();
        const char16_t quote = at_ < text_.size() ? text_[at_] : u'\0';
        if (quote != u'"' && quote != u'\'') return Fail("an unquoted attribute on " + text::ToUtf8(spec.name));
        // The value ends at the next quote of the same kind, so a " may stand inside a '-quoted
        // value.
        size_t end = text_.find(quote, ++at_);
        if (end == std::u16string_view::npos) return Fail("an unterminated attribute on " + text::ToUtf8(spec.name));
        std::u16string_view value = text_.substr(at_, end - at_);
        at_ = end + 1;
        if (name != spec.attribute || *seen)
            return Fail("an attribute " + text::ToUtf8(name) + " on " + text::ToUtf8(spec.name));
        *seen = true;
        // Tabs and line breaks still pass here; ReadsTheSame catches them later.
        if (value.find_first_of(u"&<") != std::u16string_view::npos)
            return Fail("a reference or \"<\" in the " + text::ToUtf8(name) + " attribute of " + text::ToUtf8(spec.name));
        if (spec.attributeValue != nullptr) layout_->*spec.attributeValue = std::u16string(value);
        // A prefixed declaration such as xmlns:ds has a different name and has already failed
        // above.
        if (name == kNamespaceAttribute && value != common::kXmlSignatureNamespace)
            return Fail("the namespace " + Quoted(value) + " on Signature");
        return true;
    }

    // The start tag, its attributes read; *empty when it ends with "/>".
    bool StartTag(const Spec& spec, std::u16string_view parent, bool* empty) {
        if (at_ >= text_.size()) return Fail("the end of the text where " + text::ToUtf8(spec.name) + " belongs");
        if (!Next(u"<")) return Fail("text where " + text::ToUtf8(spec.name) + " belongs");
        // Steps back onto "<" because OtherMarkup matches the whole "<!" or "<?" opening.
        if (at_ < text_.size() && (text_[at_] == u'!' || text_[at_] == u'?')) return --at_, OtherMarkup(parent);
        if (at_ < text_.size() && text_[at_] == u'/')
            return Fail("the end of " + text::ToUtf8(parent) + " where " + text::ToUtf8(spec.name) + " belongs");
        std::u16string_view name = NameAt();
        // Exact comparison, so a prefixed name such as ds:SignedInfo does not match.
        if (name != spec.name)
            return Fail("an element " + Quoted(name) + " where " + text::ToUtf8(spec.name) + " belongs");
        bool seen = false;
        for (;;) {
            SkipSpace();
            if (Next(u">")) break;
            // A self-closed tag still needs its required attribute; *empty tells Element that
            // there is no content and no end tag to read.
            if (Next(u"/>")) return *empty = true, Required(spec, seen);
            if (at_ >= text_.size()) return Fail("an unterminated start tag of " + text::ToUtf8(spec.name));
            if (!Attribute(spec, &seen)) return false;
        }
        *empty = false;
        return Required(spec, seen);
    }
    bool Required(const Spec& spec, bool seen) {
        if (!spec.attribute.empty() && !seen)
            return Fail(text::ToUtf8(spec.name) + " without its " + text::ToUtf8(spec.attribute) + " attribute");
        return true;
    }

    bool EndTag(const Spec& spec) {
        if (!Next(u"</")) {
            if (Next(u"<!") || Next(u"<?")) return at_ -= 2, OtherMarkup(spec.name);
            // Steps past "<" so the message can name the extra element.
            ++at_;
            return Fail("an unexpected element " + Quoted(NameAt()) + " inside " + text::ToUtf8(spec.name));
        }
        if (NameAt() != spec.name) return Fail("a wrong end tag inside " + text::ToUtf8(spec.name));
        SkipSpace();
        if (!Next(u">")) return Fail("a malformed end tag of " + text::ToUtf8(spec.name));
        return true;
    }

    bool Element(const Spec& spec, std::u16string_view parent) {
        // Kept so the SignedInfo view can begin at its start tag.
        const size_t start = at_;
        bool empty = false;
        if (!StartTag(spec, parent, &empty)) return false;
        std::u16string* value = spec.text ? &(layout_->*spec.text) : nullptr;
        if (!empty) {
            // Text comes before each child, then the child itself, so children must appear exactly
            // once each, in table order.
            for (const Spec& child : spec.children) {
                if (!Text(spec, value)) return false;
                if (!Element(child, spec.name)) return false;
            }
            if (!Text(spec, value) || !EndTag(spec)) return false;
        } else if (!spec.children.empty()) {
            return Fail("an empty " + text::ToUtf8(spec.name) + " element");
        }
        // at_ is now past "</SignedInfo>"; the view points into text, so text must outlive the
        // layout.
        if (spec.name == kSignatureChildren[0].name) layout_->signedInfo = text_.substr(start, at_ - start);
        return true;
    }

    std::u16string_view text_;
    SignatureLayout* layout_;
    std::string* found_;
    // Offset in UTF-16 units; it moves only forward, apart from the steps back before OtherMarkup.
    size_t at_ = 0;
};

// Line ends as an XML reader hands them on: CR LF and a lone CR read as LF.
std::u16string AsRead(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    // For example, u"a\r\nb\rc" becomes u"a\nb\nc".
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r') {
            out += u'\n';
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Whether an XML reader reads the element as the layout table does: same elements in the signature
// namespace, same values, nothing else.
bool ReadsTheSame(const xmldom::ElementNode& node, const Spec& spec, const SignatureLayout& layout) {
    // Every element must be in the signature namespace, not only Signature, and none may hold a
    // comment or another extra node.
    if (node.name != spec.name || node.namespaceUri != common::kXmlSignatureNamespace || node.hasOtherNodes ||
        node.children.size() != spec.children.size())
        return false;
    const bool hasAttribute = spec.attributeValue != nullptr;
    if (node.attributes.size() != (hasAttribute ? 1u : 0u)) return false;
    // Compared with the raw value Reader took, so a tab or line break that attribute normalization
    // turns into a space makes them differ.
    if (hasAttribute && node.attributes[0].second != layout.*spec.attributeValue) return false;
    // Value elements are compared with their line ends folded, because the layout keeps them raw;
    // other elements need only blank text.
    if (spec.text != nullptr ? node.text != AsRead(layout.*spec.text) : !IsXmlBlank(node.text)) return false;
    for (size_t i = 0; i < spec.children.size(); ++i)
        if (!ReadsTheSame(node.children[i], spec.children[i], layout)) return false;
    return true;
}

}  // namespace

std::optional<SignatureLayout> ReadSignatureLayout(std::u16string_view text, std::string* found) {
    SignatureLayout layout;
    // Reader runs first so that its message names the first thing the table does not allow.
    if (!Reader(text, &layout, found).Signature()) return std::nullopt;
    // What was read must also be what an XML reader reads: well-formed, and the same values.
    std::optional<xmldom::ElementNode> tree = xmldom::ReadElementTree(text);
    // Reader checks only the table's shape; the tree reading catches anything else that keeps the
    // text from being well-formed XML.
    if (!tree) return *found = "a Signature element that is not well-formed XML", std::nullopt;
    if (!ReadsTheSame(*tree, kSignature, layout))
        return *found = "a Signature element that XML readers read otherwise (a line break or tab in an attribute)",
               std::nullopt;
    return layout;
}

}  // namespace xmlsign
