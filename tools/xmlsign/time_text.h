// Reading a point in time from the command line.
#pragma once

#include <ctime>
#include <optional>
#include <string>

namespace xmlsign {

// "YYYY-MM-DD", "YYYY-MM-DDTHH:MM:SS[Z]" or "YYYY-MM-DD HH:MM:SS" (all UTC), or "@SECONDS" since
// 1970; nullopt for anything else.
std::optional<std::time_t> ParseTime(const std::string& text);

}  // namespace xmlsign
