// The namespace name of the XML-Signature recommendation (2000/09), shared with the tools that
// read signed documents. It prefixes the digest and signature algorithm names and is the default
// namespace of the Signature element.
#pragma once

#include <string_view>

namespace common {

inline constexpr std::u16string_view kXmlSignatureNamespace = u"http://www.w3.org/2000/09/xmldsig#";
// The algorithm names the component signs with, after the namespace name.
inline constexpr std::u16string_view kDigestAlgorithmName = u"sha1";
inline constexpr std::u16string_view kSignatureAlgorithmName = u"rsa-sha1";

}  // namespace common
