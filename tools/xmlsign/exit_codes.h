// The exit codes of xmlsign, the same for every subcommand.
#pragma once

namespace xmlsign {

inline constexpr int kExitOk = 0;      // signed; valid; signing can work
inline constexpr int kExitFailed = 1;  // not signed; not valid; a check failed; a file cannot be used
inline constexpr int kExitUsage = 2;   // a command line that cannot be used

}  // namespace xmlsign
