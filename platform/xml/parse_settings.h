// What every safe reading of a text shares (defined in safe_parse.cpp): the parser with its safe
// settings, and the checks a tree must pass. Internal to platform/xml.
#pragma once

#include <libxml/parser.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/xml/tree.h"

namespace xmldom {

struct ParserCtxtFree {
    void operator()(xmlParserCtxt* ctxt) const { xmlFreeParserCtxt(ctxt); }
};
using ParserCtxtPtr = std::unique_ptr<xmlParserCtxt, ParserCtxtFree>;

void InitParserOnce();

// The document libxml2 makes of the UTF-8 text with the safe settings and the parser's handlers
// as they stand; null when it is not well-formed.
xmlDoc* ReadDocument(xmlParserCtxt* ctxt, std::string_view utf8);

// An attribute value as a SAX2 handler receives it, turned into the value the tree holds.
std::string SaxAttributeValue(const xmlChar* begin, const xmlChar* end);

// The XML declaration as the source wrote it; empty when it has none. For a text the parser
// accepted.
std::u16string DeclarationOf(std::u16string_view text);

// The tree of the UTF-8 text with every guard of ParseSafely; null when it is refused.
XmlDocPtr ParseUtf8Safely(std::string_view utf8);

}  // namespace xmldom
