// What xmlsign sign checks before the signer asks anyone anything, so that a PIN is not typed in
// vain: each answers "" when all is well, otherwise the problem and what to do about it.
#pragma once

#include <string>

namespace xmlsign {

// OUT can be written: its folder exists and this user may create files there.
std::string OutputProblem(const std::string& out);
// The key file exists and can be read.
std::string KeyFileProblem(const std::string& path);

}  // namespace xmlsign
