// The subcommands of xmlsign. Each takes the words after its name and returns the exit code.
#pragma once

#include <string>
#include <vector>

namespace xmlsign {

int RunSign(const std::vector<std::string>& args);
int RunVerify(const std::vector<std::string>& args);
int RunDoctor(const std::vector<std::string>& args);

// Writes "xmlsign: message" and the subcommand's usage line to standard error; returns 2.
int UsageError(const std::string& subcommand, const std::string& message);
// The --help text of a subcommand ("" for the program itself).
const char* HelpText(const std::string& subcommand);

}  // namespace xmlsign
