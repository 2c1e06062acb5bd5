// The two files a successful signing leaves in the current directory.
#pragma once

#include <string>
#include <string_view>

namespace keyfilesigner {

inline constexpr const char* kSignatureExtension = ".sig";
inline constexpr const char* kCertificateExtension = ".cer";

// Writes baseName + ".sig" and baseName + ".cer" (baseName UTF-8, no folder) in the current
// directory. Each is written whole under a fresh name, readable by its owner only, then renamed
// into place, so no symbolic link or other file of that name is written through and no half file
// is ever seen. false when either fails, with *reason naming the file or folder and the system's
// reason ("temppkcs12.cer: Is a directory"); neither file is then left by this call.
bool WriteOutputFiles(const std::string& baseName, std::string_view signature, std::string_view certificate,
                      std::string* reason);

}  // namespace keyfilesigner
