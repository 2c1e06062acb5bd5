// Where the signer component keeps its logs, as a client finds out: beside its registered module
// file, or in the user's state folder when the user cannot write there.
#pragma once

#include <optional>
#include <string>

namespace xmlsign {

inline constexpr const char* kErrorLogName = "SignerErrorLog.txt";
inline constexpr const char* kTraceLogName = "SignerTrace.txt";

// The module file registered for the signer's class; nullopt when it is not registered.
std::optional<std::string> SignerModuleFile();

// The folder the signer loaded from the module file writes its logs in (created when it is the
// user's state folder).
std::string SignerLogFolder(const std::string& moduleFile);

}  // namespace xmlsign
