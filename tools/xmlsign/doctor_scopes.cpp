// xmlsign doctor: the two registry scopes, the key store and where the signer's logs go, as the
// user who runs it finds them. Every problem names the command that mends it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/crypt/provider.h"
#include "platform/files/user_folders.h"
#include "platform/registry/registry.h"
#include "tools/xmlsign/doctor_checks.h"
#include "tools/xmlsign/signer_logs.h"

namespace xmlsign {

namespace {

constexpr const char* kOwnUserScope = "export CHEQUESIGN_USER_PREFIX=\"$HOME/.chequesign\"";

struct FolderState {
    bool exists = false;
    bool readable = false;
    bool writable = false;
    uid_t uid = 0;
    std::string owner;
};

FolderState Look(const std::string& path) {
    FolderState state;
    struct stat info {};
    state.exists = ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    state.uid = info.st_uid;
    state.readable = state.exists && ::faccessat(AT_FDCWD, path.c_str(), R_OK | X_OK, AT_EACCESS) == 0;
    state.writable = state.exists && files::FolderWritable(path);
    state.owner = registry::OwnerName(path);
    return state;
}

// "PATH (note), owner NAME, readable, writable by you"
std::string Describe(const std::string& path, const std::string& note, const FolderState& s) {
    if (!s.exists) return path + " (" + note + ") does not exist";
    return path + " (" + note + "), owner " + s.owner + (s.readable ? ", readable" : ", not readable") +
           (s.writable ? ", writable by you" : ", not writable by you");
}


bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// The command that mends a refused prefix: a folder of another user is left for a prefix of one's
// own; for one of this user's or root's, its owner takes the write bits of others away.
std::string RefusedPrefixCommand(const std::string& path, const FolderState& s) {
    if (s.uid != ::geteuid() && s.uid != 0) return "export CHEQUESIGN_PREFIX=\"$HOME/.chequesign\"";
    return (s.uid == 0 && ::geteuid() != 0 ? "sudo chmod go-w " : "chmod go-w ") + path;
}

void CheckMachineScope(DoctorReport& report) {
    std::string dir;
    const LONG rc = registry::TrustedPrefixDirectory(&dir);
    const FolderState s = Look(dir);
    const std::string text =
        Describe(dir, IsSet("CHEQUESIGN_PREFIX") ? "CHEQUESIGN_PREFIX" : "CHEQUESIGN_PREFIX is unset", s);
    const std::string topic = "machine scope";
    if (!s.exists || !s.readable)
        return report.Fail(topic, text, std::string("fix: ") + "export CHEQUESIGN_PREFIX=\"$HOME/.chequesign\"");
    if (rc != ERROR_SUCCESS)
        return report.Fail(topic, text + ", refused (error " + std::to_string(rc) + ")", std::string("fix: ") + RefusedPrefixCommand(dir, s));
    if (registry::CanChangeMachineScope()) return report.Ok(topic, text + "; classes are registered here");
    report.Ok(topic, text + "; classes you register go to your user scope");
}

// Empty when the user scope can be used, otherwise the command that mends it.
std::string CheckUserScope(DoctorReport& report) {
    const std::string topic = "user scope";
    std::string dir;
    const LONG rc = registry::TrustedUserScopeDirectory(&dir);
    const FolderState s = Look(dir);
    const std::string note = IsSet(registry::kUserScopeVariable) ? registry::kUserScopeVariable
                             : registry::ScopesShareOneFolder() ? "the machine scope's folder"
                                                                : "CHEQUESIGN_USER_PREFIX is unset";
    std::string text = Describe(dir, note, s);
    std::string fix;
    if (!s.exists || !s.readable) {
        fix = kOwnUserScope;
    } else if (rc != ERROR_SUCCESS) {
        // A folder of someone else is left alone; one of this user's is made private.
        text += ", refused (error " + std::to_string(rc) + ")";
        fix = s.uid == ::geteuid() ? "chmod 700 " + dir : kOwnUserScope;
    } else if (!s.writable) {
        text += ", so your key store cannot be kept";
        fix = kOwnUserScope;
    }
    if (fix.empty())
        report.Ok(topic, text + "; HKEY_CURRENT_USER and your key store live here");
    else
        report.Fail(topic, text, std::string("fix: ") + fix);
    return fix;
}

void CheckKeyStore(DoctorReport& report, const std::string& scopeFix) {
    const std::string topic = "key store";
    const std::string store = cryptapi::KeyStoreDirectory();
    if (!scopeFix.empty()) return report.Fail(topic, store + " cannot be used while the user scope cannot", std::string("fix: ") + scopeFix);
    const FolderState s = Look(store);
    if (s.exists && s.writable) return report.Ok(topic, store);
    if (!s.exists) return report.Ok(topic, store + " (made on first use)");
    report.Fail(topic, store + " cannot be written by you", std::string("fix: ") + kOwnUserScope);
}

void CheckLogs(DoctorReport& report) {
    const std::string topic = "logs";
    const std::optional<std::string> module = SignerModuleFile();
    if (!module || module->empty()) return;  // the signer's own line says it is not registered
    const std::string beside = std::filesystem::path(*module).parent_path().string();
    const std::string folder = SignerLogFolder(*module);
    const std::string names = std::string(" (") + kErrorLogName + ", " + kTraceLogName + ")";
    if (folder == beside) return report.Ok(topic, "written beside the signer in " + folder + names);
    const std::string text = "written in " + folder + names + ", as you cannot write in the signer's folder " + beside;
    if (files::FolderWritable(folder)) return report.Ok(topic, text);
    report.Fail(topic, text + "; " + folder + " cannot be written either", std::string("fix: ") + "export XDG_STATE_HOME=\"$HOME/.local/state\" && mkdir -p -m 700 \"$XDG_STATE_HOME/chequesign\"");
}

}  // namespace

void CheckScopes(DoctorReport& report) {
    CheckMachineScope(report);
    CheckKeyStore(report, CheckUserScope(report));
    CheckLogs(report);
}

}  // namespace xmlsign
