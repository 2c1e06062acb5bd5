// xmlsign doctor: whether signing with the smart card can work here, and if not, why.
#include <cstdio>

#include "platform/com_services/creation.h"
#include "tools/xmlsign/command_line.h"
#include "tools/xmlsign/doctor_checks.h"
#include "tools/xmlsign/exit_codes.h"
#include "tools/xmlsign/subcommands.h"

namespace xmlsign {

int RunDoctor(const std::vector<std::string>& args) {
    ParsedArgs parsed;
    std::string error;
    // --json is the only switch accepted; any operand is a usage error.
    if (!ParseArgs(args, {}, {"--json"}, &parsed, &error)) return UsageError("doctor", error);
    if (!parsed.operands.empty()) return UsageError("doctor", "doctor takes no operand");
    DoctorReport report;
    // COM is set up for the checks that create classes, and undone only if this call succeeded, so
    // a failed setup is not torn down.
    HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CheckScopes(report);
    CheckRegistration(report);
    CheckToken(report);
    CheckP11Kit(report);
    if (SUCCEEDED(init)) CoUninitialize();
    const std::string out = parsed.Has("--json") ? report.Json() : report.Text();
    std::fwrite(out.data(), 1, out.size(), stdout);
    // Only a FAIL line gives kExitFailed; WARN lines still exit with kExitOk.
    return report.AnyFailed() ? kExitFailed : kExitOk;
}

}  // namespace xmlsign
