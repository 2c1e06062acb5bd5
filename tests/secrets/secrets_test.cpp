// A PIN and a key-file password that are easy to recognise go through a real signing host: the
// control's PIN dialog on a SoftHSM2 token, and the unlock dialog with a PKCS#12 file. Afterwards
// neither may be found, in any encoding, in a file the system wrote (logs, trace, transcript,
// temporary files, registry) nor in a core dump of the host taken right after it signed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/registry/helpers.h"
#include "tests/support/com_registration.h"
#include "tests/support/run_command.h"
#include "tests/support/softhsm_token.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace ts = testing_support;

constexpr const char* kPin = "Q7pIN-x9";  // the PIN dialog takes 8 characters
constexpr const char* kPassword = "Xp4-PASS-r9Lm";

std::string Utf16(const std::string& ascii, bool bigEndian) {
    std::string out;
    for (char c : ascii) {
        if (bigEndian) out += '\0';
        out += c;
        if (!bigEndian) out += '\0';
    }
    return out;
}

// Every form a secret could be stored in: the bytes typed, UTF-16 either way round.
std::vector<std::pair<std::string, std::string>> Needles() {
    std::vector<std::pair<std::string, std::string>> needles;
    for (const char* secret : {kPin, kPassword}) {
        needles.push_back({secret, secret});
        needles.push_back({Utf16(secret, false), std::string(secret) + " (UTF-16LE)"});
        needles.push_back({Utf16(secret, true), std::string(secret) + " (UTF-16BE)"});
    }
    return needles;
}

// The secrets found in the file, by name.
std::vector<std::string> SecretsIn(const fs::path& file) {
    const std::string content = ts::ReadFile(file);
    std::vector<std::string> found;
    for (const auto& [bytes, name] : Needles())
        if (content.find(bytes) != std::string::npos) found.push_back(name);
    return found;
}

struct Host {
    pid_t pid = -1;
    int in = -1;   // its standard input
    int out = -1;  // its standard output
};

Host Start(const std::string& work, const std::string& folder) {
    int toHost[2], fromHost[2];
    if (pipe(toHost) != 0 || pipe(fromHost) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(toHost[0], STDIN_FILENO);
        dup2(fromHost[1], STDOUT_FILENO);
        close(toHost[1]);
        close(fromHost[0]);
        if (chdir(work.c_str()) != 0) _exit(126);
        execl(SECRETS_HOST, SECRETS_HOST, folder.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(toHost[0]);
    close(fromHost[1]);
    return {pid, toHost[1], fromHost[0]};
}

std::string ReadLine(int fd) {
    std::string line;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

TEST(Secrets, NoPinOrPasswordInAnyFileOrInTheHostsMemoryAfterSigning) {
    ts::TempDir root;
    const fs::path prefix = root.path() / "prefix", folder = root.path() / "component",
                   work = root.path() / "work", keys = root.path() / "keys";
    for (const auto& d : {prefix, folder, work, keys}) fs::create_directory(d);
    fs::permissions(work, fs::perms::owner_all, fs::perm_options::replace);
    ts::ScopedEnv prefixEnv("CHEQUESIGN_PREFIX", prefix.string());

    // A token whose user PIN is the recognisable one, and a key file locked by the password.
    ts::SoftHsmToken token(true);
    const std::string k = ts::ShellQuote(keys.string()) + "/";
    ts::WriteFile(keys / "pass", kPassword);
    ts::RunOrThrow(std::string("pkcs11-tool --module ") + ts::kSoftHsmModule + " --login --pin " +
                   ts::SoftHsmToken::kUserPin + " --change-pin --new-pin " + kPin + " 2>&1");
    ts::RunOrThrow("openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj /CN=secrets -keyout " + k +
                   "key.pem -out " + k + "cert.pem 2>&1");
    ts::RunOrThrow("openssl pkcs12 -export -inkey " + k + "key.pem -in " + k + "cert.pem -passout file:" + k +
                   "pass -out " + k + "key.p12");

    const std::string lib = std::string(CS_BUILD_DIR) + "/lib/";
    for (const char* module : {"Signing.so", "Base64Lib.so", "CommonDialog.so", "KeyFileSigner.so"})
        ts::RegisterModule(lib + module);
    ASSERT_EQ(ERROR_SUCCESS, registry::SetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\OVREL\\SIGN",
                                                       "SigningComponent", ts::kSoftHsmModule));
    ts::WriteFile(keys / "answers.txt", std::string("type 201 ") + kPin + "\nclick OK\nclick cmdBrowse\nfile " +
                                            (keys / "key.p12").string() + "\ntype txtPassword " + kPassword +
                                            "\nclick cmdOK\n");
    const fs::path transcript = root.path() / "transcript.txt";
    ts::ScopedEnv ui("CHEQUESIGN_UI", "script:" + (keys / "answers.txt").string());
    ts::ScopedEnv uiLog("CHEQUESIGN_UI_LOG", transcript.string());

    Host host = Start(work.string(), folder.string());
    ASSERT_GT(host.pid, 0);
    const std::string said = ReadLine(host.out);
#if defined(__SANITIZE_ADDRESS__)
    // The shadow memory of a sanitized process makes its core dump too large to search.
    const bool dump = false;
#else
    const bool dump = said == "signed";
#endif
    if (dump) {
        const ts::CommandResult gcore = ts::RunCommand("gcore -o " + ts::ShellQuote((root.path() / "core").string()) +
                                                       " " + std::to_string(host.pid) + " 2>&1");
        EXPECT_EQ(0, gcore.status) << gcore.out;
    }
    close(host.in);
    int status = 0;
    ASSERT_EQ(host.pid, waitpid(host.pid, &status, 0));
    close(host.out);
    ASSERT_EQ("signed", said);
    EXPECT_EQ(ts::ExitCode(status), 0);

    // What the system wrote: the transcript shows the secrets masked, and nothing shows them.
    const std::string shown = ts::ReadFile(transcript);
    EXPECT_NE(shown.find("********"), std::string::npos) << shown;
    EXPECT_TRUE(fs::exists(folder / "SignerTrace.txt"));
    EXPECT_TRUE(fs::exists(prefix / "hklm.hive"));
    int searched = 0, cores = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root.path())) {
        if (!entry.is_regular_file() || entry.path().parent_path() == keys) continue;
        ++searched;
        const bool core = entry.path().filename().string().rfind("core.", 0) == 0;
        cores += core;
        EXPECT_EQ(std::vector<std::string>{}, SecretsIn(entry.path())) << entry.path();
        // The dump holds the heap: the module name the control read from the registry is there.
        if (core) {
            EXPECT_NE(std::string::npos, ts::ReadFile(entry.path()).find(ts::kSoftHsmModule));
        }
    }
    EXPECT_GE(searched, 3);
    if (dump) {
        EXPECT_EQ(1, cores);
    }
}

}  // namespace
