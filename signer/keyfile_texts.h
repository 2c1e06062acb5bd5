// The texts of the key-file signer and its unlock dialog: the message boxes' title and texts, and
// the error-log text for an answer of the key-file signer that means nothing to us.
#pragma once

namespace signer::keyfile_text {

inline constexpr const char* kTitle = "Zorvan";
inline constexpr const char* kSelectKeyFile = "Please Select the Directory of the KePair";
inline constexpr const char* kInvalidKeyFile = "Invalid Digital Signature File,Please try Again";
inline constexpr const char* kInvalidPin = "Invalid Pin,Please try Again";
inline constexpr const char16_t* kUnknownError = u"Unknown Error While Signing the data";

}  // namespace signer::keyfile_text
