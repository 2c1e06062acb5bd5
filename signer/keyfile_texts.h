// The texts of the key-file signer and its unlock dialog: the message boxes' title and texts, and
// the error-log texts for an answer of the key-file signer that means nothing to us and for
// signature files that are not ours.
#pragma once

namespace signer::keyfile_text {

inline constexpr const char* kTitle = "Zorvan";
inline constexpr const char* kSelectKeyFile = "Please Select the Directory of the KePair";
inline constexpr const char* kInvalidKeyFile = "Invalid Digital Signature File,Please try Again";
inline constexpr const char* kInvalidPin = "Invalid Pin,Please try Again";
inline constexpr const char16_t* kUnknownError = u"Unknown Error While Signing the data";
// Error-log texts of a signing that another one in the same folder got in the way of.
inline constexpr const char* kFolderBusy = "The key-file signing cannot have the folder to itself: ";
inline constexpr const char16_t* kFilesReplaced =
    u"The signature files were replaced before they were read: the signature read does not verify "
    u"over the data to be signed with the key of the certificate read";

}  // namespace signer::keyfile_text
