// signer.so registers itself with regsvr, a host in another process creates the class by its
// ProgID and calls it, and regsvr /u leaves no key of the class, its interface or its library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/xml/dom_interfaces.h"
#include "signer/identities.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace ts = testing_support;

// The dump lines are matched against identifiers in the text form GuidToString produces.
const std::string kClsid = GuidToString(signer_ids::kClassClsid);
const std::string kIid = GuidToString(signer_ids::kInterfaceIid);
const std::string kLibId = GuidToString(signer_ids::kTypeLibId);
const std::string kProgId = signer_ids::kProgId;

// Helper tools come from the build tree's bin folder and are shell-quoted for RunCommand.
std::string Tool(const std::string& name) { return ts::ShellQuote(std::string(CS_BUILD_DIR) + "/bin/" + name); }

// Both sides are lowercased, so an identifier left in the registry in a different letter case
// still counts as present.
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

    // regsvr is given the module copy together with xmldom.so; the last check expects the DOM
    // class to survive the undo of signer's registration.
    ts::RunOrThrow(Tool("regsvr") + " " + quoted + " " + ts::ShellQuote(std::string(CS_BUILD_DIR) + "/lib/xmldom.so"));
    const std::string dump = ClassesRoot();
    // Each expected block is one key with its values in reg's print layout. InprocServer32 and the
    // type library's win32 path must name the copied module, not the build tree's one.
    for (const std::string& expected : {
             "HKEY_CLASSES_ROOT\\" + kProgId + "\\CLSID\n    (Default)    REG_SZ    " + kClsid + "\n",
             "HKEY_CLASSES_ROOT\\CLSID\\" + kClsid + "\\InprocServer32\n    (Default)    REG_SZ    " +
                 module.string() + "\n    ThreadingModel    REG_SZ    Apartment\n",
             "HKEY_CLASSES_ROOT\\CLSID\\" + kClsid + "\\ProgID\n    (Default)    REG_SZ    " + kProgId + "\n",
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

    // comcall runs in a separate process, creates the class by its ProgID and calls the three
    // members in order, printing each result on its own line.
    const ts::CommandResult host = ts::RunCommand(
        Tool("comcall") + " " + kProgId + " 'SetTRaceFlag(False)' 'XMLSign(\"<doc\", \"SMARTCARD\")' getErrorCode");
    EXPECT_EQ(host.out, "SetTRaceFlag = True\nXMLSign = \"\"\ngetErrorCode = 900\n");
    EXPECT_EQ(host.status, 0);
    // The trace log appears beside the copy, so the host process located the component folder
    // through the registered module path.
    EXPECT_TRUE(fs::exists(folder.path() / "SignerTrace.txt")) << "the trace log goes next to the registered module";

    ts::RunOrThrow(Tool("regsvr") + " /u " + quoted);
    // After the undo, no identifier of the class, interface, type library or ProgID may occur
    // anywhere under HKCR, in any letter case.
    const std::string after = Lower(ClassesRoot());
    for (const std::string& gone : {kClsid, kIid, kLibId, kProgId})
        EXPECT_EQ(after.find(Lower(gone)), std::string::npos) << gone << " is still registered:\n" << after;
    EXPECT_NE(after.find(Lower(kDomDocumentClsid)), std::string::npos) << "other classes stay";
}

}  // namespace
