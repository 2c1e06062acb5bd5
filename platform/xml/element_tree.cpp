/*
 * Builds an ElementNode view of a text's root element. For a depth of zero, it first tries a
 * root-tag scan that builds no tree, and falls back to a full safe parse when the text declares a
 * document type. Otherwise it parses the whole text and copies elements recursively down to the
 * requested depth. Every libxml2 UTF-8 string is converted to UTF-16 on the way.
 */
#include "platform/xml/element_tree.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/xml/root_scan.h"
#include "platform/xml/safe_parse.h"
#include "platform/xml/utf.h"

namespace xmldom {

namespace {

// Text that does not convert to UTF-16 becomes empty rather than failing the whole read.
std::u16string Text(std::string_view utf8) {
    std::optional<std::u16string> wide = Utf16Of(utf8);
    return wide ? *wide : std::u16string();
}

std::u16string Text(const xmlChar* utf8) {
    return utf8 == nullptr ? std::u16string() : Text(std::string_view(reinterpret_cast<const char*>(utf8)));
}

// Joins the content of every child of the attribute, so an entity reference inside the value adds
// its replacement text.
std::u16string AttributeValue(xmlAttr* attr) {
    std::u16string value;
    for (xmlNode* part = attr->children; part != nullptr; part = part->next) {
        xmlChar* content = xmlNodeGetContent(part);
        value += Text(content);
        xmlFree(content);
    }
    return value;
}

// The name as written, e.g. prefix x and local name id give "x:id"; with no prefix, just the local
// name.
std::u16string QualifiedName(xmlAttr* attr) {
    std::u16string name = Text(attr->name);
    if (attr->ns != nullptr && attr->ns->prefix != nullptr) name = Text(attr->ns->prefix) + u":" + name;
    return name;
}

// depth counts the levels of children still to read: below zero only the element's name, namespace
// and attributes are kept; each recursion lowers it by one.
ElementNode Read(xmlNode* element, int depth) {
    ElementNode node;
    node.name = Text(element->name);
    if (element->ns != nullptr) node.namespaceUri = Text(element->ns->href);
    for (xmlAttr* attr = element->properties; attr != nullptr; attr = attr->next)
        node.attributes.emplace_back(QualifiedName(attr), AttributeValue(attr));
    if (depth < 0) return node;
    for (xmlNode* child = element->children; child != nullptr; child = child->next) {
        switch (child->type) {
            case XML_ELEMENT_NODE:
                node.children.push_back(Read(child, depth - 1));
                break;
            case XML_TEXT_NODE:
            case XML_CDATA_SECTION_NODE:
                node.text += Text(child->content);
                break;
            // An entity reference adds its entity's text to the element's text instead of becoming
            // a child.
            case XML_ENTITY_REF_NODE: {
                xmlChar* content = xmlNodeGetContent(child);
                node.text += Text(content);
                xmlFree(content);
                break;
            }
            default:
                node.hasOtherNodes = true;
                break;
        }
    }
    return node;
}

}  // namespace

const std::u16string* ElementNode::Attribute(std::u16string_view attributeName) const {
    for (const auto& [name, value] : attributes)
        if (name == attributeName) return &value;
    return nullptr;
}

std::optional<ElementNode> ReadElementTree(std::u16string_view text, int childrenDepth) {
    // A negative depth is treated like zero: only the root's start tag is wanted.
    if (childrenDepth <= 0) {
        // Only the root's start tag is wanted: a parse without a tree gives it, unless the text
        // declares a document type.
        RootStartTag tag;
        switch (ScanRootSafely(text, &tag)) {
            case RootScan::kRefused:
                return std::nullopt;
            case RootScan::kAccepted: {
                ElementNode node;
                node.name = Text(tag.name);
                node.namespaceUri = Text(tag.namespaceUri);
                for (const auto& [name, value] : tag.attributes) node.attributes.emplace_back(Text(name), Text(value));
                return node;
            }
            case RootScan::kHasDocumentType:
                break;
        }
    }
    TreePtr tree = ParseSafely(text);
    if (!tree || !tree->doc) return std::nullopt;
    xmlNode* root = xmlDocGetRootElement(tree->doc.get());
    if (root == nullptr) return std::nullopt;
    // childrenDepth 1 gives Read a depth of 0: the root's children are read with their attributes,
    // but not their content. Depth 0 or below (document type case) gives -1: only the root's tag.
    return Read(root, std::max(childrenDepth, 0) - 1);
}

}  // namespace xmldom
