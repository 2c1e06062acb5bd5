// Busy office: eight xmlsign processes sign with key files in one folder at the same time, two
// signers taking turns. The key-file signer leaves its signature and certificate under fixed names
// in the current directory; every signature that comes back must be the signer's own, over its own
// document, and no signing may fail because another was at work.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "tests/support/built_tree.h"
#include "tests/support/key_file.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace office {

using testing_support::kBin;
using testing_support::kLib;
using testing_support::RunCommand;
using testing_support::RunOrThrow;
using testing_support::ShellQuote;
using testing_support::WriteFile;

constexpr const char* kPassword = "office-pw";
constexpr int kProcesses = 8;
constexpr int kRounds = 15;

// One process's rounds: a cheque of its own per round, signed with its key file through the
// unlock dialog, then verified with nothing but its own certificate trusted. One line per round.
constexpr const char* kWorker = R"(set -u
worker=$1 key=$2 cert=$3
printf '%s\n' "click cmdBrowse" "file $key" "type txtPassword $PASSWORD" "click cmdOK" > ui-$worker.txt
for round in $(seq 1 $ROUNDS); do
    cheque=cheque-$worker-$round.xml out=signed-$worker-$round.xml
    printf '<cheque no="%s-%s"><amount>%s.00</amount></cheque>\n' $worker $round $round > $cheque
    CHEQUESIGN_UI=script:ui-$worker.txt "$BIN/xmlsign" sign --keystore FILE -o $out $cheque > sign-$worker-$round.log 2>&1
    signed=$?
    verified=1
    if [ $signed = 0 ]; then
        "$BIN/xmlsign" verify --trusted $cert $out > verify-$worker-$round.log 2>&1 && verified=0
        grep -q "no=\"$worker-$round\"" $out || verified=1
    fi
    echo "$worker $round $signed $verified"
done
)";

TEST(XmlsignConcurrentSigning, EightProcessesInOneFolderEachGetTheirOwnSignature) {
    testing_support::ScopedPrefix prefix;
    testing_support::TempDir keys;
    testing_support::TempDir office;
    std::string modules;
    for (const char* m : {"xmldom.so", "Signing.so", "Base64Lib.so", "KeyFileSigner.so", "CommonDialog.so"})
        modules += " " + kLib + m;
    RunOrThrow(kBin + "regsvr" + modules + " " + SIGNER_MODULE);
    const std::string k = ShellQuote(keys.str()) + "/";
    for (const std::string who : {"a", "b"}) testing_support::MakeKeyFile(keys.str() + "/" + who, "Signer-" + who, kPassword);
    WriteFile(keys.path() / "worker.sh", kWorker);

    std::string run = "cd " + ShellQuote(office.str()) + " && export BIN=" + ShellQuote(kBin) +
                      " PASSWORD=" + kPassword + " ROUNDS=" + std::to_string(kRounds) + " && {";
    for (int w = 0; w < kProcesses; ++w) {
        const std::string who = w % 2 == 0 ? "a" : "b";
        run += " bash " + k + "worker.sh " + std::to_string(w) + " " + k + who + ".p12 " + k + who + ".pem &";
    }
    run += " wait; }";
    const testing_support::CommandResult r = RunCommand(run);
    ASSERT_EQ(r.status, 0) << r.out;

    int rounds = 0;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        ++rounds;
        int worker = 0, round = 0, signed_ = 0, verified = 0;
        std::istringstream(line) >> worker >> round >> signed_ >> verified;
        const std::string id = std::to_string(worker) + "-" + std::to_string(round);
        EXPECT_EQ(signed_, 0) << "signing " << id << ":\n"
                              << testing_support::ReadFile(office.path() / ("sign-" + id + ".log"));
        if (signed_ == 0) {
            EXPECT_EQ(verified, 0) << "verifying " << id << ":\n"
                                   << testing_support::ReadFile(office.path() / ("verify-" + id + ".log"));
        }
    }
    EXPECT_EQ(rounds, kProcesses * kRounds) << r.out;
    for (const char* name : {"temppkcs12.sig", "temppkcs12.cer", "temppkcs12.lock"})
        EXPECT_FALSE(std::filesystem::exists(office.path() / name)) << name;
}

}  // namespace office
