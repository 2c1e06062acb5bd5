// What a status code of the signer means, in plain words for the person who ran xmlsign sign.
#pragma once

#include <string>

namespace xmlsign {

// "418: the token has no private key that may sign"; a Cryptoki return value by its CKR_ name in
// hex. errorLogLine: the last line of the signer's error log, quoted for 909.
// 0 reads as a cancelled key-file dialog, the usual reason a call sets no code.
std::string StatusCodeMessage(long code, const std::string& errorLogLine);

// The two steps that fail without setting a status code.
enum class NoStatusCause { Cancelled, TraceLog };
std::string NoStatusCodeMessage(NoStatusCause cause);

}  // namespace xmlsign
