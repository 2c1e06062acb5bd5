// Reading a text into the DOM in one pass: the same parser with the same settings as ParseSafely,
// but the root element's content is serialized as it is read and freed record by record, so no
// tree of the whole document is ever built. What stays is a skeleton: the document node, the
// nodes beside the root, and the root element with its attributes and namespace declarations;
// the serialization of everything the root held is kept as text beside it (Tree::rootContent).
// Everything the DOM offers (the root's attributes, the serialization) works on the skeleton
// alike, and its serialization is byte for byte the one of the whole tree.
#pragma once

#include <string_view>

#include "platform/xml/tree.h"

namespace xmldom {

enum class OnePass {
    kRead,      // *tree is the skeleton of the text
    kRefused,   // ParseSafely would give null
    kNeedsTree  // a document type is declared: entities and defaults need the whole tree
};

OnePass ReadOnePass(std::u16string_view text, TreePtr* tree);

// The tree of the text as the DOM keeps it: the one-pass skeleton, or the whole tree for a text
// that declares a document type; null when the text does not parse or is refused.
TreePtr ReadForDom(std::u16string_view text);

}  // namespace xmldom
