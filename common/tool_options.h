// The options every command-line tool of the toolkit answers alike: --version, and the ways to ask
// for help (--help, -h, and /? or -? as on the platform the tools come from).
#pragma once

#include <cstdio>
#include <string_view>

namespace tool_options {

inline bool AsksForVersion(std::string_view arg) { return arg == "--version"; }

inline bool AsksForHelp(std::string_view arg) {
    return arg == "--help" || arg == "-h" || arg == "/?" || arg == "-?";
}

// "NAME (chequesign) VERSION" on standard output; returns the exit status 0.
inline int PrintVersion(const char* tool) {
#ifdef CHEQUESIGN_VERSION
    std::printf("%s (chequesign) %s\n", tool, CHEQUESIGN_VERSION);
#else
#error "CHEQUESIGN_VERSION is defined by the build for every tool"
#endif
    return 0;
}

}  // namespace tool_options
