// Reading only a document's root element, without a tree, must give what the tree gives.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>

#include "platform/xml/element_tree.h"
#include "platform/xml/root_scan.h"

namespace {

// One case per document: the name labels the test instance, and scan is the result ScanRootSafely
// must return for that text.
struct RootCase {
    const char* name;
    std::u16string text;
    xmldom::RootScan scan;
};

// GoogleTest calls this overload to print a parameter, so a failure shows the case's name rather
// than its UTF-16 text.
void PrintTo(const RootCase& c, std::ostream* os) { *os << c.name; }

// Builds depth opening tags and then depth closing tags; for example, depth 2 gives
// "<e><e></e></e>". The deep cases show whether the root-only read copes with nesting as deep as
// the tree read handles.
std::u16string Nested(int depth) {
    std::u16string text;
    for (int i = 0; i < depth; ++i) text += u"<e>";
    for (int i = 0; i < depth; ++i) text += u"</e>";
    return text;
}

// Cases that expect kHasDocumentType only have to agree between the two reads; the test leaves
// open whether such a document is read at all.
const RootCase kRootCases[] = {
    {"plain", u"<a Id=\"x\"/>", xmldom::RootScan::kAccepted},
    {"declaration and normalised blanks", u"<?xml version=\"1.0\"?>\n<a Id=\"  x\ty\n z \" b='1'>t</a>",
     xmldom::RootScan::kAccepted},
    {"predefined and character references",
     u"<a Id=\"a&amp;b&#38;c&lt;&#x26;&#60;&quot;&apos;\" z=\"&amp;#38;\"/>", xmldom::RootScan::kAccepted},
    {"namespaces and prefixed attributes", u"<p:a xmlns:p=\"urn:x\" p:Id=\"1\" xml:lang=\"en\" Id=\"2\"/>",
     xmldom::RootScan::kAccepted},
    {"other characters", u"<a Id=\"\u00e9\u20ac\U0001D11E\"><b/></a>", xmldom::RootScan::kAccepted},
    {"byte order mark", u"\uFEFF<a Id=\"1\"/>", xmldom::RootScan::kAccepted},
    {"comments, instructions and CDATA", u"<!--c--><?pi x?><a Id=\"1\"><!--x--><![CDATA[<>]]><?q?></a><!--e-->",
     xmldom::RootScan::kAccepted},
    {"2000 levels", Nested(2000), xmldom::RootScan::kAccepted},
    {"3000 levels", Nested(3000), xmldom::RootScan::kAccepted},
    {"undeclared element prefix", u"<p:a/>", xmldom::RootScan::kRefused},
    {"undeclared attribute prefix", u"<a q:Id=\"1\"/>", xmldom::RootScan::kRefused},
    {"one attribute under two prefixes", u"<a xmlns:p=\"u\" xmlns:q=\"u\" p:x=\"1\" q:x=\"2\"/>",
     xmldom::RootScan::kRefused},
    {"unclosed element", u"<a><b></a>", xmldom::RootScan::kRefused},
    {"two roots", u"<a/><b/>", xmldom::RootScan::kRefused},
    {"undeclared entity", u"<a>&foo;</a>", xmldom::RootScan::kRefused},
    {"empty", u"", xmldom::RootScan::kRefused},
    {"blanks only", u"  \n", xmldom::RootScan::kRefused},
    {"lone surrogate", std::u16string(u"<a Id=\"") + char16_t(0xD800) + u"\"/>", xmldom::RootScan::kRefused},
    {"document type with an entity", u"<!DOCTYPE a [<!ENTITY e \"v&amp;w\">]><a Id=\"&e;\"/>",
     xmldom::RootScan::kHasDocumentType},
    {"document type without a subset", u"<!DOCTYPE a><a Id=\"1\"/>", xmldom::RootScan::kHasDocumentType},
    {"external entity", u"<!DOCTYPE a [<!ENTITY e SYSTEM \"/etc/hostname\">]><a>&e;</a>",
     xmldom::RootScan::kHasDocumentType},
};

class RootOnly : public testing::TestWithParam<RootCase> {};

TEST_P(RootOnly, GivesWhatTheTreeGives) {
    const RootCase& c = GetParam();
    // ScanRootSafely fills tag, but this test checks only the value it returns.
    xmldom::RootStartTag tag;
    EXPECT_EQ(xmldom::ScanRootSafely(c.text, &tag), c.scan);

    // The read with 0 must give the same root as the read with 1 while carrying no children
    // (checked below). The two reads must also agree on whether any root is returned.
    const std::optional<xmldom::ElementNode> rootOnly = xmldom::ReadElementTree(c.text, 0);
    const std::optional<xmldom::ElementNode> fromTree = xmldom::ReadElementTree(c.text, 1);
    ASSERT_EQ(rootOnly.has_value(), fromTree.has_value());
    // Outside the document-type cases, a root must come back exactly when the scan accepts the
    // text, and be absent when it refuses.
    if (c.scan != xmldom::RootScan::kHasDocumentType) {
        ASSERT_EQ(rootOnly.has_value(), c.scan == xmldom::RootScan::kAccepted);
    }
    // Refused documents end here, since the assertion above has already shown both reads empty.
    if (!rootOnly) return;
    EXPECT_EQ(rootOnly->name, fromTree->name);
    EXPECT_EQ(rootOnly->namespaceUri, fromTree->namespaceUri);
    // The attributes are compared as whole values, so their order and their resolved text must
    // match too.
    EXPECT_EQ(rootOnly->attributes, fromTree->attributes);
    // Only the root-only result must be childless; the children of fromTree are never compared.
    EXPECT_TRUE(rootOnly->children.empty());
}

// GoogleTest instance names may hold only letters, digits and underscores, so the generator drops
// every other character. For example, "comments, instructions and CDATA" becomes
// "commentsinstructionsandCDATA". The names must also stay distinct after this filtering.
INSTANTIATE_TEST_SUITE_P(Texts, RootOnly, testing::ValuesIn(kRootCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
    return name;
});

// The attribute values a verifier reads, spelt out.
TEST(RootOnlyValues, ReferencesAreResolvedAndBlanksNormalised) {
    // Worked values: "a&amp;b&#38;c" resolves to "a&b&c"; in " x\ty\n" the tab and newline each
    // become one space, giving " x y " with the outer spaces kept; "&amp;#38;" resolves once to
    // "&#38;" and is not read again as a reference.
    const auto root = xmldom::ReadElementTree(u"<a Id=\"a&amp;b&#38;c\" n=\" x\ty\n\" z=\"&amp;#38;\"/>", 0);
    ASSERT_TRUE(root.has_value());
    ASSERT_NE(root->Attribute(u"Id"), nullptr);
    EXPECT_EQ(*root->Attribute(u"Id"), u"a&b&c");
    EXPECT_EQ(*root->Attribute(u"n"), u" x y ");
    EXPECT_EQ(*root->Attribute(u"z"), u"&#38;");
}

}  // namespace
