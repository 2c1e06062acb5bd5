// A read-only view of a parsed text for programs that check documents: elements with their
// namespace, attributes and character content, read with the same safe settings as the DOM
// (nothing fetched, no external entity, bounded expansion, namespace rules enforced).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xmldom {

struct ElementNode {
    std::u16string name;          // local name
    std::u16string namespaceUri;  // empty when the element is in no namespace
    std::vector<std::pair<std::u16string, std::u16string>> attributes;  // name as written, value
    std::u16string text;          // the character data directly inside, CDATA included
    std::vector<ElementNode> children;
    // Comments or processing instructions directly inside.
    bool hasOtherNodes = false;

    // The value of the attribute of that name, or nullptr.
    const std::u16string* Attribute(std::u16string_view attributeName) const;
};

// The root element of the text, or nullopt when the text does not parse or is refused. With
// childrenDepth 0 only the root with its attributes is read (no content), which is cheap for a
// large document.
std::optional<ElementNode> ReadElementTree(std::u16string_view text, int childrenDepth = 64);

}  // namespace xmldom
