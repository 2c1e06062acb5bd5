/*
 * Turns outcomes into the tool's exit statuses. Success prints one line to stdout and returns 0,
 * and every failure goes through Fail, which writes an "ERROR:" line to stderr and returns 1.
 * RegistryFailed maps a registry error code to a sentence, naming the hive file behind the root
 * for access, damage, quota and I/O errors.
 */
#include "tools/reg/messages.h"

#include <cstdio>

#include "platform/registry/registry.h"

namespace reg {
namespace {

// Every failure shares status 1, so only the text tells the causes apart.
int Fail(const std::string& text) {
    std::fprintf(stderr, "ERROR: %s\n", text.c_str());
    return 1;
}

}  // namespace

int Succeeded() {
    std::printf("The operation completed successfully.\n");
    return 0;
}

int RegistryFailed(LONG code, HKEY root) {
    // The hive name is looked up before the switch, even for codes whose text does not use it.
    const std::string hive = registry::HiveFileChangedThrough(root);
    switch (code) {
        // A missing key and a bad key get the same text, which also covers a missing value.
        case ERROR_FILE_NOT_FOUND:
        case ERROR_BADKEY:
            return Fail("The system was unable to find the specified registry key or value.");
        case ERROR_ACCESS_DENIED:
            // Access denied also names the owner of that hive file.
            return Fail("Access is denied to the registry file " + hive + ", which belongs to " +
                        registry::OwnerName(hive) + ".");
        case ERROR_INVALID_PARAMETER:
            return Fail("Invalid key or value name.");
        case ERROR_NOT_ENOUGH_MEMORY:
            return Fail("Not enough memory.");
        case ERROR_BADDB:
            return Fail("The registry file " + hive + " is damaged.");
        case ERROR_REGISTRY_QUOTA_LIMIT:
            return Fail("The registry file " + hive + " would grow beyond its size limit.");
        case ERROR_REGISTRY_IO_FAILED:
            return Fail("The registry file " + hive + " could not be read or written.");
        default:
            // Codes not listed here are shown as their decimal number.
            return Fail("The registry operation failed with error " + std::to_string(code) + ".");
    }
}

int SyntaxFailed(const std::string& detail) {
    return Fail("Invalid syntax: " + detail + ". Type \"reg /?\" for usage.");
}

int InvalidKeyName() {
    return Fail("Invalid key name.");
}

int Cancelled() {
    return Fail("The operation was cancelled.");
}

int Crashed(const char* what) {
    return Fail(std::string("Unexpected failure: ") + what);
}

}  // namespace reg
