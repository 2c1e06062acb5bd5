// signer.so registers itself with regsvr, a host in another process creates the class by its
// ProgID and calls it, and regsvr /u leaves no key of the class, its interface or its library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace ts = testing_support;

const std::string kClsid = "{6A64B17F-E037-4EB0-AEB8-BE64DE3D2DAE}";
const std::string kIid = "{36874ADA-0086-4198-9B19-508383382DB7}";
const std::string kLibId = "{3C0AFC1F-86DE-4350-AB5B-91621BD1D449}";

std::string Tool(const std::string& name) { return ts::ShellQuote(std::string(CS_BUILD_DIR) + "/bin/" + name); }

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Everything under HKEY_CLASSES_ROOT, as the reg tool prints it.
std::string ClassesRoot() { return ts::RunCommand(Tool("reg") + " query HKCR /s 2>&1").out; }

TEST(SignerRegistration, RegsvrThenAHostProcessThenRegsvrUndo) {
    ts::ScopedPrefix registry;
    ts::TempDir folder;  // a copy of the module, so that its logs land here
    const fs::path module = folder.path() / "signer.so";
    fs::copy_file(std::string(CS_BUILD_DIR) + "/lib/signer.so", module);
    const std::string quoted = ts::ShellQuote(module.string());

    ts::RunOrThrow(Tool("regsvr") + " " + quoted + " " + ts::ShellQuote(std::string(CS_BUILD_DIR) + "/lib/xmldom.so"));
    const std::string dump = ClassesRoot();
    for (const std::string& expected : {
             "HKEY_CLASSES_ROOT\\signer.clsXMLsigning\\CLSID\n    (Default)    REG_SZ    " + kClsid + "\n",
             "HKEY_CLASSES_ROOT\\CLSID\\" + kClsid + "\\InprocServer32\n    (Default)    REG_SZ    " +
                 module.string() + "\n    ThreadingModel    REG_SZ    Apartment\n",
             "HKEY_CLASSES_ROOT\\CLSID\\" + kClsid + "\\ProgID\n    (Default)    REG_SZ    signer.clsXMLsigning\n",
             "HKEY_CLASSES_ROOT\\CLSID\\" + kClsid + "\\TypeLib\n    (Default)    REG_SZ    " + kLibId + "\n",
             "HKEY_CLASSES_ROOT\\TypeLib\\" + kLibId + "\\1.0\n    (Default)    REG_SZ    signer\n",
             "HKEY_CLASSES_ROOT\\TypeLib\\" + kLibId + "\\1.0\\0\\win32\n    (Default)    REG_SZ    " + module.string() +
                 "\n",
             "HKEY_CLASSES_ROOT\\Interface\\" + kIid + "\n    (Default)    REG_SZ    _clsXMLsigning\n",
             "HKEY_CLASSES_ROOT\\Interface\\" + kIid + "\\TypeLib\n    (Default)    REG_SZ    " + kLibId +
                 "\n    Version    REG_SZ    1.0\n",
         }) {
        EXPECT_NE(dump.find(expected), std::string::npos) << expected << "\nin\n" << dump;
    }

    const ts::CommandResult host = ts::RunCommand(
        Tool("comcall") + " signer.clsXMLsigning 'SetTRaceFlag(False)' 'XMLSign(\"<doc\", \"SMARTCARD\")' getErrorCode");
    EXPECT_EQ(host.out, "SetTRaceFlag = True\nXMLSign = \"\"\ngetErrorCode = 900\n");
    EXPECT_EQ(host.status, 0);
    EXPECT_TRUE(fs::exists(folder.path() / "SignerTrace.txt")) << "the trace log goes next to the registered module";

    ts::RunOrThrow(Tool("regsvr") + " /u " + quoted);
    const std::string after = Lower(ClassesRoot());
    for (const std::string& gone : {kClsid, kIid, kLibId, std::string("signer.clsXMLsigning")})
        EXPECT_EQ(after.find(Lower(gone)), std::string::npos) << gone << " is still registered:\n" << after;
    EXPECT_NE(after.find("{2933bf90-7b36-11d2-b20e-00c04f983e60}"), std::string::npos) << "other classes stay";
}

}  // namespace
