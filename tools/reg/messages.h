// What reg says: the success line and one line per failure, each text written once here.
#pragma once

#include <string>

#include "platform/registry/registry.h"

namespace reg {

inline constexpr const char* kUsage =
    "Usage:\n"
    "  reg query  KEY [/v NAME | /ve] [/s]\n"
    "  reg add    KEY [/v NAME | /ve] [/t REG_SZ|REG_EXPAND_SZ|REG_DWORD|REG_BINARY] [/d DATA] [/f]\n"
    "  reg delete KEY [/v NAME | /ve] [/f]\n"
    "KEY: HKLM\\..., HKEY_LOCAL_MACHINE\\..., HKCR\\..., HKEY_CLASSES_ROOT\\..., HKCU\\... or\n"
    "     HKEY_CURRENT_USER\\...\n"
    "reg /? (or --help, -h) shows this text; reg --version the version.\n";

// Each prints its line (success to stdout, failures to stderr) and returns the exit status.
int Succeeded();
// A failure under the root; a text about the registry file names the one that root changes.
int RegistryFailed(LONG code, HKEY root);
int SyntaxFailed(const std::string& detail);
int InvalidKeyName();
int Cancelled();
int Crashed(const char* what);

}  // namespace reg
