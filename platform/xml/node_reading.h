// Reading a document node by node, in document order, as its readers see it: elements with their
// namespace declarations and attributes, runs of character data, comments, processing
// instructions and the declarations of a document type. Read with the safe settings of the DOM;
// a document without a document type is read in one pass without a tree, one with a document
// type from the tree (its entities are expanded where they are used, and checking them needs the
// tree). Both give the same nodes.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xmldom {

struct ReadNode {
    enum class Kind { kStartElement, kEndElement, kText, kComment, kInstruction, kDeclaration };
    Kind kind = Kind::kText;
    // Element: the name as written (prefix:local); instruction: its target; declaration: what it
    // declares ("DOCTYPE cheque", "ENTITY bank", "ATTLIST cheque Currency", "ELEMENT cheque").
    std::string name;
    std::string namespaceUri;  // of an element
    // Text: the characters of one run (CDATA sections and expanded entities included); comment
    // and instruction: their text; declaration: its content (the entity's text, the default
    // value, the external identifiers).
    std::string value;
    // Of a start element: namespace declarations first ("xmlns", "xmlns:p"), then attributes with
    // the name as written; values as a reader gets them. All UTF-8.
    std::vector<std::pair<std::string, std::string>> attributes;
};

class NodeSink {
public:
    // false stops the reading.
    virtual bool OnNode(const ReadNode& node) = 0;

protected:
    ~NodeSink() = default;
};

enum class NodeReading {
    kRead,     // every node was handed on
    kStopped,  // the sink stopped it
    kRefused,  // the text is not well-formed, or is refused as ParseSafely refuses it
};

enum class NodePath { kAny, kTree };

// Hands the nodes of the UTF-8 text to the sink. Nodes may have been handed on before a text is
// refused. kTree reads every text from the tree (for the tests that hold the two paths together).
NodeReading ReadNodes(std::string_view utf8, NodeSink& sink, NodePath path = NodePath::kAny);

}  // namespace xmldom
