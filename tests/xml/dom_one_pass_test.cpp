// The one-pass reading against the whole tree: a table of the shapes a document takes, and the
// differential fuzz target's corpus, each read both ways.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/text/utf8.h"
#include "platform/xml/one_pass.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/one_pass_check.h"
#include "tests/xml/dom_fixture.h"

namespace {

using DomOnePass = DomTest;

// ASSERT here only leaves this helper, so the caller's loop goes on to the next text. Verdicts and
// both serializations are compared one by one, as UTF-8 so a mismatch prints readably, before
// Same() gives the overall verdict.
void ExpectSame(std::u16string_view text, const std::string& name) {
    fuzzing::Comparison comparison;
    ASSERT_TRUE(fuzzing::Compare(text, &comparison)) << name;
    EXPECT_EQ(comparison.onePass.loaded, comparison.wholeTree.loaded) << name;
    EXPECT_EQ(text::ToUtf8(comparison.onePass.plain), text::ToUtf8(comparison.wholeTree.plain)) << name;
    EXPECT_EQ(text::ToUtf8(comparison.onePass.withId), text::ToUtf8(comparison.wholeTree.withId)) << name;
    EXPECT_TRUE(comparison.Same()) << name;
}

// Name and UTF-8 text of each shape; the last four do not load, so both readings must agree on
// refusals too. The Latin-1 label names an encoding that does not change the already-decoded text.
const char* const kShapes[][2] = {
    {"cheque", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Cheques bank=\"Caf\xC3\xA9\">\n  <Cheque No=\"1\">"
               "<Payee>M\xC3\xBCller &amp; Fils</Payee><Amount cur=\"EUR\">1.00</Amount></Cheque>\n</Cheques>\n"},
    {"nodes beside the root", "<?pi x?><!-- c --><r><a/></r><!-- after --><?end?>"},
    {"empty root", "<r/>"},
    {"root closed at once", "<r></r>"},
    {"root holding a blank", "<r> </r>"},
    {"root holding an empty CDATA section", "<r><![CDATA[]]></r>"},
    {"Id replaced in place", "<r a='1' Id='old' b='2'><x Id='inner'/></r>"},
    {"prefixed Id", "<r xmlns:p='urn:p' p:Id='x'><p:y/></r>"},
    {"namespaces", "<p:r xmlns:p='urn:p' xmlns='urn:d'><p:x xmlns:q='urn:q' q:a='1'/><x/></p:r>"},
    {"escapes", "<r a='&lt;&amp;&quot;&#9;&#10;&#13;>'>&lt;&gt;&amp;&#13;\r\n<![CDATA[<&]]>]]&gt;</r>"},
    {"characters in values", "<r a='\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80'><x b='\xC3\xA9'>\xC3\xA9</x></r>"},
    {"declaration without encoding", "<?xml version='1.0'?><r a='\xC3\xA9'><x b='\xC3\xA9'/></r>"},
    {"declaration naming Latin-1", "<?xml version='1.0' encoding='ISO-8859-1'?><r a='\xC3\xA9'><x b='\xC3\xA9'/></r>"},
    {"one deep child", "<r><a><b><c>t</c></b></a></r>"},
    {"text around children", "<r>head<a/>mid<b>in</b>tail</r>"},
    {"comments and PIs inside", "<r><!--c--><?p d?><a/><!--e--></r>"},
    {"byte order mark", "\xEF\xBB\xBF<r><a/></r>"},
    {"line ends", "<r>\r\n<a>x\ry</a>\r\n</r>\r\n"},
    {"document type", "<!DOCTYPE r [<!ENTITY e 'v'>]><r a='&e;'>&e;<a>&e;</a></r>"},
    {"external document type", "<!DOCTYPE r SYSTEM 'r.dtd'><r/>"},
    {"not well-formed", "<r><a></r>"},
    {"undeclared prefix", "<r><p:a/></r>"},
    {"undeclared entity", "<r>&e;</r>"},
    {"nothing", ""},
};

TEST_F(DomOnePass, GivesTheWholeTreesVerdictAndText) {
    for (const auto& [name, text] : kShapes) ExpectSame(text::FromUtf8(text), name);
    // What a host may pass: an unpaired surrogate, and a NUL inside the text.
    ExpectSame(std::u16string(u"<r>\xD800</r>"), "unpaired surrogate");
    // The length of 10 keeps the NUL and what follows it; without it the string would stop at the
    // NUL after four characters.
    ExpectSame(std::u16string(u"<r>a\0b</r>", 10), "NUL");
}

// Without a document type ReadOnePass gives kRead and keeps the root with its attributes but no
// child nodes, its content kept as text in rootContent, exactly as written between the tags. A
// document type gives kNeedsTree, an unclosed root kRefused, after which the tree is null.
TEST_F(DomOnePass, KeepsOnlyTheSkeletonOfADocumentWithoutDocumentType) {
    xmldom::TreePtr tree;
    ASSERT_EQ(xmldom::ReadOnePass(u"<?p?><r a='1'><x/>text<y/></r>", &tree), xmldom::OnePass::kRead);
    const xmlNode* root = xmlDocGetRootElement(tree->doc.get());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->children, nullptr);
    EXPECT_NE(root->properties, nullptr);
    EXPECT_EQ(tree->rootContent, "<x/>text<y/>");

    EXPECT_EQ(xmldom::ReadOnePass(u"<!DOCTYPE r><r/>", &tree), xmldom::OnePass::kNeedsTree);
    EXPECT_EQ(xmldom::ReadOnePass(u"<r>", &tree), xmldom::OnePass::kRefused);
    EXPECT_EQ(tree, nullptr);
}

// Every input of the differential fuzz target's corpus, the finding of a name that crossed the
// end of a piece among them.
TEST_F(DomOnePass, CorpusOfTheDifferentialTarget) {
    const std::filesystem::path corpus = std::filesystem::path(CS_SOURCE_DIR) / "tests/fuzz/corpus/dom_one_pass";
    std::vector<std::filesystem::path> inputs;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) inputs.push_back(entry.path());
    // This named finding must be present, so a missing or emptied corpus fails the test instead of
    // passing with no inputs.
    ASSERT_TRUE(std::filesystem::exists(corpus / "long-name-across-reads"));
    for (const auto& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Each file is read whole as bytes and turned into text by fuzzing::TextOf rather than
        // decoded as UTF-8.
        ExpectSame(fuzzing::TextOf(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                   path.filename().string());
    }
}

}  // namespace
