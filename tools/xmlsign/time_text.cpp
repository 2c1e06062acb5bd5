/*
 * Turns a command-line time into seconds since 1970 UTC, given either as "@" and a count or as a
 * date with an optional time of day.
 */
#include "tools/xmlsign/time_text.h"

#include <cstdio>

namespace xmlsign {

std::optional<std::time_t> ParseTime(const std::string& text) {
    if (text.size() > 1 && text[0] == '@') {
        long long seconds = 0;
        int used = 0;
        // %n counts the characters read, so anything after the number, as in "@12x", fails.
        if (std::sscanf(text.c_str() + 1, "%lld%n", &seconds, &used) != 1 || static_cast<size_t>(used) + 1 != text.size())
            return std::nullopt;
        return static_cast<std::time_t>(seconds);
    }
    struct tm tm {};
    int used = 0;
    int fields = std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &used);
    if (fields != 3) return std::nullopt;
    std::string rest = text.substr(static_cast<size_t>(used));
    if (!rest.empty()) {
        int more = 0;
        if (rest[0] != 'T' && rest[0] != ' ') return std::nullopt;
        if (std::sscanf(rest.c_str() + 1, "%2d:%2d:%2d%n", &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &more) != 3)
            return std::nullopt;
        // Skips the separator and the time; for "2030-01-31T12:00:00Z" what remains is "Z", which
        // passes.
        rest = rest.substr(static_cast<size_t>(more) + 1);
        if (!rest.empty() && rest != "Z") return std::nullopt;
    }
    if (tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 ||
        tm.tm_min > 59 || tm.tm_sec > 60)
        return std::nullopt;
    // struct tm counts years from 1900 and months from 0; timegm reads the fields as UTC.
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    return timegm(&tm);
}

}  // namespace xmlsign
