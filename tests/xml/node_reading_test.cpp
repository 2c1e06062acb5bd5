// Reading a document node by node: the pass without a tree must hand on exactly the nodes the
// tree path hands on, and a document type is read from the tree with its entities expanded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/xml/node_reading.h"

namespace {

using xmldom::NodePath;
using xmldom::NodeReading;
using xmldom::ReadNode;

// Each node as one line: kind, name, namespace, attributes, value.
class Lines : public xmldom::NodeSink {
public:
    // Returning false asks the reader to stop. RefusedAndStopped relies on this to get kStopped
    // after exactly stopAfter nodes.
    bool OnNode(const ReadNode& node) override {
        // The kind is written as its number, so expected lines such as "0|a|||" pin the enum
        // values. Attributes are written in the order the node holds them.
        std::string line = std::to_string(static_cast<int>(node.kind)) + "|" + node.name + "|" + node.namespaceUri + "|";
        for (const auto& [name, value] : node.attributes) line += name + "=" + value + ";";
        lines.push_back(line + "|" + node.value);
        return lines.size() < stopAfter;
    }
    std::vector<std::string> lines;
    // SIZE_MAX means the sink never asks to stop.
    std::size_t stopAfter = SIZE_MAX;
};

// Each call uses a fresh sink, so no lines carry over from an earlier read. The reading result
// comes back through result.
std::vector<std::string> Read(const std::string& text, NodePath path, NodeReading* result) {
    Lines lines;
    *result = xmldom::ReadNodes(text, lines, path);
    return lines.lines;
}

TEST(NodeReading, WithoutATreeAsWithTheTree) {
    const char* const documents[] = {
        "<a/>",
        "<?xml version=\"1.0\"?>\r\n<!--before--><?pi data?>\r\n<a x=\"1\" y='a&amp;b&#38;c&lt;'>t<b>u</b>v</a><!--after-->",
        "<p:a xmlns:p=\"urn:p\" xmlns=\"urn:d\" p:x=\"1\"><b xml:lang=\"en\"/></p:a>",
        "<a>one<![CDATA[<two>]]>three&#65;&gt;<!--c-->four<?q r?>\r\n  \n</a>",
        "<a Currency=\"E\r\nUR\" t=\"\ttab\">\r\n  <b>\r\n</b>\n</a>",
        "<a>\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E</a>",
    };
    // Each document is read both ways, and the two runs must succeed and pass on identical lines
    // in the same order. This covers CRLF line ends, CDATA next to text, references, and
    // multi-byte UTF-8.
    for (const char* document : documents) {
        NodeReading oneResult, treeResult;
        const std::vector<std::string> one = Read(document, NodePath::kAny, &oneResult);
        const std::vector<std::string> tree = Read(document, NodePath::kTree, &treeResult);
        EXPECT_EQ(oneResult, NodeReading::kRead) << document;
        EXPECT_EQ(treeResult, NodeReading::kRead) << document;
        EXPECT_EQ(one, tree) << document;
    }
}

TEST(NodeReading, RunsOfTextAttributesAndEntities) {
    NodeReading result;
    std::vector<std::string> lines =
        Read("<!DOCTYPE a [<!ENTITY e \"<b>x</b>y\"><!ATTLIST a c CDATA \"d\">]>\n<a n=\"&e2;\">1&e;2</a>", NodePath::kAny,
             &result);
    // The first document uses &e2;, which no ENTITY declares, so it is refused. Its lines are
    // overwritten by the next read without being checked.
    EXPECT_EQ(result, NodeReading::kRefused) << "an undeclared entity in an attribute";
    lines = Read("<!DOCTYPE a [<!ENTITY e \"<b>x</b>y\"><!ATTLIST a c CDATA \"d\">]>\n<a>1&e;2</a>", NodePath::kAny,
                 &result);
    EXPECT_EQ(result, NodeReading::kRead);
    // Declarations come first with kind 5. Expanding &e; yields an element b and its text, and the
    // "y" the entity ends with joins the following "2" into one text node "y2", while the "1"
    // before it stays separate. The root's attribute field is empty, so the ATTLIST default c="d"
    // is not added to a.
    const std::vector<std::string> expected = {
        "5|DOCTYPE a|||\n", "5|ENTITY e|||1\n<b>x</b>y\n\n", "5|ATTLIST a c|||1 1 d", "0|a|||", "2||||1", "0|b|||",
        "2||||x", "1|b|||", "2||||y2", "1|a|||",
    };
    EXPECT_EQ(lines, expected);
}

TEST(NodeReading, RefusedAndStopped) {
    NodeReading result;
    Read("<a><b></a>", NodePath::kAny, &result);
    EXPECT_EQ(result, NodeReading::kRefused);
    Read("<a/><b/>", NodePath::kAny, &result);
    EXPECT_EQ(result, NodeReading::kRefused);
    // A document type that names an external subset, together with the undeclared &ext;, is
    // refused rather than fetched.
    Read("<!DOCTYPE a SYSTEM \"http://example.com/a.dtd\"><a>&ext;</a>", NodePath::kAny, &result);
    EXPECT_EQ(result, NodeReading::kRefused);
    Lines lines;
    lines.stopAfter = 2;
    // The two-argument overload uses the default path. With stopAfter 2, the second node's
    // callback returns false, and no further node reaches the sink.
    EXPECT_EQ(xmldom::ReadNodes("<a><b/><c/></a>", lines), NodeReading::kStopped);
    EXPECT_EQ(lines.lines.size(), 2u);
}

}  // namespace
