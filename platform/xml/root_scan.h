// Reading a document's root element without building a tree (defined beside ParseSafely, whose
// parser settings it shares).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xmldom {

// The root element's start tag as UTF-8: local name, namespace, and attributes (the name as
// written, the value as the tree would hold it).
struct RootStartTag {
    std::string name;
    std::string namespaceUri;
    std::vector<std::pair<std::string, std::string>> attributes;
};

enum class RootScan {
    kAccepted,         // ParseSafely would give a tree; *root holds the root's start tag
    kRefused,          // ParseSafely would give null
    kHasDocumentType,  // the text declares a document type: only ParseSafely can tell
};

// The same parser with the same settings as ParseSafely, but no tree is built: for a text
// without a document type declaration the answer is ParseSafely's, at a fraction of the
// memory and time. (With a document type, entities may be declared, and checking their use
// needs the tree.)
RootScan ScanRootSafely(std::u16string_view text, RootStartTag* root);

}  // namespace xmldom
