// Loading, serializing and putting an attribute on the root element.
#include <gtest/gtest.h>

#include "platform/text/utf8.h"
#include "tests/xml/dom_fixture.h"

namespace {

using DomDocument = DomTest;

// Each source is loaded into a new document, given Id="7" on its root and serialized. The
// expectations fix the serializer's rules: each node before the root is followed by a CR LF pair,
// a declaration is written only when the source had one and keeps its quotes and label, attributes
// come out in double quotes, a byte order mark is dropped, CR and CRLF in content become a line
// feed while &#13; stays a reference, and &e; stays unexpanded.
TEST_F(DomDocument, SerializationKeepsThePrologAndAddsNoDeclaration) {
    struct Case {
        const char* name;
        const char* source;
        const char* expected;  // after Id="7" was put on the root element
    };
    // XmlWithAttribute returns "(does not parse)" or "(no root)" instead of XML, so a failing
    // source shows up as that marker in the mismatch.
    const Case cases[] = {
        {"plain document", "<doc a='1'>text</doc>", "<doc a=\"1\" Id=\"7\">text</doc>"},
        {"declaration as written", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone='yes'?>\n<doc/>",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone='yes'?>\r\n<doc Id=\"7\"/>"},
        {"PI, DOCTYPE, comment",
         "<?xml-stylesheet href=\"s.xsl\"?><!DOCTYPE doc [<!ENTITY e \"x\">]><!-- c --><doc>&e;</doc>",
         "<?xml-stylesheet href=\"s.xsl\"?>\r\n<!DOCTYPE doc [\n<!ENTITY e \"x\">\n]>\r\n<!-- c -->\r\n"
         "<doc Id=\"7\">&e;</doc>"},
        // The text is already decoded: whatever encoding it names is only a label.
        {"unknown encoding label", "<?xml version='1.0' encoding='x-unknown'?><doc>\xC3\xA9</doc>",
         "<?xml version='1.0' encoding='x-unknown'?>\r\n<doc Id=\"7\">\xC3\xA9</doc>"},
        {"another width's label", "<?xml version='1.0' encoding='UTF-32'?><doc/>",
         "<?xml version='1.0' encoding='UTF-32'?>\r\n<doc Id=\"7\"/>"},
        {"another alphabet's label", "<?xml version='1.0' encoding='EBCDIC-US'?><doc>x</doc>",
         "<?xml version='1.0' encoding='EBCDIC-US'?>\r\n<doc Id=\"7\">x</doc>"},
        {"byte order mark", "\xEF\xBB\xBF<doc/>", "<doc Id=\"7\"/>"},
        {"line ends", "<doc>\r\n<a>x&#13;y</a>\r</doc>", "<doc Id=\"7\">\n<a>x&#13;y</a>\n</doc>"},
        {"Id replaced in place", "<doc x='1' Id='old' y='2'/>", "<doc x=\"1\" Id=\"7\" y=\"2\"/>"},
        {"prefixed Id stays", "<p:doc xmlns:p='urn:p' p:Id='keep'/>",
         "<p:doc xmlns:p=\"urn:p\" p:Id=\"keep\" Id=\"7\"/>"},
        {"default namespace", "<doc xmlns='urn:d'><a/></doc>", "<doc xmlns=\"urn:d\" Id=\"7\"><a/></doc>"},
        {"characters", "<doc>\xC3\xA9 &lt; \xE6\x97\xA5 <![CDATA[<x>]]></doc>",
         "<doc Id=\"7\">\xC3\xA9 &lt; \xE6\x97\xA5 <![CDATA[<x>]]></doc>"},
    };
    // An unprefixed Id already on the root is overwritten where it stands; p:Id is a different
    // attribute, so Id="7" is appended after it.
    for (const Case& c : cases) EXPECT_EQ(XmlWithAttribute(c.source, "Id", "7"), c.expected) << c.name;
}

// Deep nesting and texts, comments and attribute values of many megabytes (a scanned image in
// base64) are what people sign: they load and serialize unchanged.
TEST_F(DomDocument, LargeAndDeepDocumentsLoad) {
    // 10 << 20 is 10,485,760, so big holds 10,485,761 characters before any markup is added.
    const std::string big((10 << 20) + 1, 'A');  // beyond the parser's usual limit of 10,000,000
    std::string deep;
    // 2,000 opening tags, one character and 2,000 closing tags make 14,001 characters nesting a
    // elements 2,000 deep, the outermost being the root.
    for (int i = 0; i < 2000; ++i) deep += "<a>";
    deep += "x";
    for (int i = 0; i < 2000; ++i) deep += "</a>";
    // Characters of one to four bytes in UTF-8, so the parser's reads end beside each width.
    std::string mixed;
    // Each round adds 1 + 2 + 3 + 4 = 10 bytes and four characters, so mixed is 500,000 bytes; the
    // four-byte character becomes a surrogate pair in UTF-16.
    for (int i = 0; i < 50000; ++i) mixed += "x\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"2,000 levels", deep},
        {"text", "<doc>" + big + "</doc>"},
        {"CDATA section", "<doc><![CDATA[" + big + "]]></doc>"},
        {"comment", "<doc><!--" + big + "--></doc>"},
        {"attribute value", "<doc image=\"" + big + "\"/>"},
        {"characters of every width", "<doc a=\"" + mixed + "\">" + mixed + "<!--" + mixed + "--></doc>"},
    };
    for (const auto& c : cases) {
        com::ComPtr<IXMLDOMDocument> doc = NewDocument();
        // ASSERT ends the test at the first text that does not load. Attributes here are in double
        // quotes and nothing precedes the root, as the serializer writes them, so an unchanged
        // document can equal its source byte for byte.
        ASSERT_TRUE(Load(doc.get(), c.text)) << c.name;
        // Compared whole, not with EXPECT_EQ: the texts run to megabytes, too long to print.
        EXPECT_TRUE(Xml(doc.get()) == c.text) << c.name << ": serialization differs";
    }
}

// Each document first loads "<before/>", so the checks show that a refused text also discards the
// earlier content, leaving the state of a new document.
TEST_F(DomDocument, TextsThatDoNotParseLeaveAnEmptyDocument) {
    struct Case {
        const char* name;
        std::u16string text;
    };
    // The NUL case keeps four characters of the literal and appends the zero as a char16_t, so the
    // NUL is part of the string. 0xD800 is a high surrogate with no low surrogate after it.
    const Case cases[] = {
        {"empty", u""},
        {"no markup", u"plain"},
        {"unclosed", u"<doc>"},
        {"mismatched", u"<a></b>"},
        {"two roots", u"<a/><b/>"},
        {"blank before the declaration", u" <?xml version=\"1.0\"?><a/>"},
        {"undeclared entity", u"<a>&u;</a>"},
        {"unpaired surrogate", std::u16string(u"<a>") + char16_t(0xD800) + u"</a>"},
        {"NUL character", std::u16string(u"<a>x", 4) + char16_t(0) + u"</a>"},
        {"undeclared element prefix", u"<p:a/>"},
        {"undeclared attribute prefix", u"<a p:x='1'/>"},
        {"prefix bound to nothing", u"<a xmlns:p=''/>"},
        {"one attribute under two prefixes", u"<a xmlns:p='u' xmlns:q='u' p:x='1' q:x='2'/>"},
    };
    for (const Case& c : cases) {
        com::ComPtr<IXMLDOMDocument> doc = NewDocument();
        ASSERT_TRUE(Load(doc.get(), std::string("<before/>")));
        // Load also expects loadXML's HRESULT to be S_FALSE here, so an error code in place of a
        // plain refusal fails too.
        EXPECT_FALSE(Load(doc.get(), c.text)) << c.name;
        com::ComPtr<IXMLDOMElement> root;
        EXPECT_EQ(doc->get_documentElement(root.put()), S_FALSE) << c.name;
        EXPECT_FALSE(root) << c.name;
        EXPECT_EQ(Xml(doc.get()), "") << c.name;
    }
}

// A value set through put_value is text, not markup: the < and &e; come back as written, and
// serializing escapes <, & and the double quote but not the apostrophe, since the value sits in
// double quotes.
TEST_F(DomDocument, AttributeValueIsPlainText) {
    com::ComPtr<IXMLDOMDocument> doc = NewDocument();
    com::ComPtr<IXMLDOMAttribute> attribute = NewAttribute(doc.get(), "Id", "a<&\"'b &e;");
    EXPECT_EQ(ValueOf(attribute.get()), "a<&\"'b &e;");
    ASSERT_TRUE(Load(doc.get(), std::string("<doc/>")));
    ASSERT_EQ(Root(doc.get())->setAttributeNode(attribute.get(), nullptr), S_OK);
    EXPECT_EQ(Xml(doc.get()), "<doc Id=\"a&lt;&amp;&quot;'b &amp;e;\"/>");

    // A number converts to its text; text an XML document cannot hold is refused.
    VARIANT number;
    VariantInit(&number);
    // A VT_I4 of 42 is stored as the text "42".
    number.vt = VT_I4;
    number.lVal = 42;
    EXPECT_EQ(attribute->put_value(number), S_OK);
    EXPECT_EQ(ValueOf(attribute.get()), "42");
    EXPECT_EQ(Xml(doc.get()), "<doc Id=\"42\"/>");
    // A NUL, the control character 0x01 and a lone low surrogate 0xDC00 are each refused with
    // E_INVALIDARG, leaving the value "42".
    for (std::u16string bad : {std::u16string(1, char16_t(0)), std::u16string(u"\x01"), std::u16string(1, char16_t(0xDC00))}) {
        com::BStr text(bad);
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = text.get();
        EXPECT_EQ(attribute->put_value(v), E_INVALIDARG);
    }
    EXPECT_EQ(ValueOf(attribute.get()), "42");
}

// An empty name, a leading digit or hyphen, a blank and a < each break the XML name rules; the out
// pointer stays null.
TEST_F(DomDocument, AttributeNamesMustBeXmlNames) {
    com::ComPtr<IXMLDOMDocument> doc = NewDocument();
    for (const char* name : {"", "1a", "a b", "a<", "-a"}) {
        com::ComPtr<IXMLDOMAttribute> attribute;
        EXPECT_EQ(doc->createAttribute(com::BStr::FromUtf8(name).get(), attribute.put()), E_INVALIDARG) << name;
        EXPECT_FALSE(attribute) << name;
    }
}

// A new document has no root, reported as S_FALSE rather than an error, and serializes to an empty
// string.
TEST_F(DomDocument, EmptyDocumentHasNoRootAndNoText) {
    com::ComPtr<IXMLDOMDocument> doc = NewDocument();
    com::ComPtr<IXMLDOMElement> root;
    EXPECT_EQ(doc->get_documentElement(root.put()), S_FALSE);
    EXPECT_FALSE(root);
    EXPECT_EQ(Xml(doc.get()), "");
}

}  // namespace
