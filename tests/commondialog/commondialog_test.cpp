/*
 * Drives the CommonDialog component through IDispatch the way a script host would. Each test
 * registers the module in a temporary registry, creates the object by ProgID, sets FileName,
 * Filter, Flags and Action, and reads FileName back. Setting Action to the open value shows the
 * dialog. Answers come from a UiScript, and the tests search its transcript lines for the filter,
 * the flags and the answer. Other tests check name lookup, conversion of property values and the
 * errors for refused calls; the last one runs the terminal backend in a child on a
 * pseudo-terminal.
 */
#include <gtest/gtest.h>

#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "components/commondialog/commondialog_interface.h"
#include "platform/com_services/com_ptr.h"
#include "platform/com_services/creation.h"
#include "platform/text/codepage.h"
#include "platform/text/utf8.h"
#include "platform/ui/service.h"
#include "tests/support/com_registration.h"
#include "tests/support/pty_screen.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_script.h"

namespace {

using com::ComPtr;
using testing_support::UiScript;

// The path of the built component, which is registered again for each test.
const std::string kModule = std::string(CS_BUILD_DIR) + "/lib/CommonDialog.so";

namespace dialog {

HRESULT Put(IDispatch* object, DISPID id, VARIANT value, EXCEPINFO* info = nullptr) {
    // A property put needs its single argument named DISPID_PROPERTYPUT; without that name the
    // object answers DISP_E_PARAMNOTFOUND.
    DISPID named = DISPID_PROPERTYPUT;
    // The fields are the arguments, the named ids, the argument count and the named count: one
    // argument carrying one name.
    DISPPARAMS params{&value, &named, 1, 1};
    HRESULT hr = object->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, info, nullptr);
    // Put takes the value by copy and clears it after the call, so callers hand over any BSTR it
    // holds.
    VariantClear(&value);
    return hr;
}
HRESULT PutText(IDispatch* object, DISPID id, const std::string& utf8) {
    VARIANT v;
    v.vt = VT_BSTR;
    // Ownership of the BSTR passes to the variant, and Put frees it.
    v.bstrVal = com::BStr::FromUtf8(utf8).release();
    return Put(object, id, v);
}
HRESULT PutNumber(IDispatch* object, DISPID id, LONG n, EXCEPINFO* info = nullptr) {
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = n;
    return Put(object, id, v, info);
}
std::string GetText(IDispatch* object, DISPID id) {
    VARIANT v;
    VariantInit(&v);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // EXPECT is used rather than ASSERT, because gtest's ASSERT cannot be used in a function that
    // returns a value.
    EXPECT_EQ(object->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr), S_OK);
    EXPECT_EQ(v.vt, VT_BSTR);
    std::string text = text::ToUtf8(text::View(v.bstrVal));
    VariantClear(&v);
    return text;
}
// What a caller does to ask for a key file: the settings, then Action = 1.
std::string Browse(IDispatch* object, const std::string& proposed) {
    EXPECT_EQ(PutText(object, commondialog::kDispFileName, proposed), S_OK);
    EXPECT_EQ(PutText(object, commondialog::kDispFilter, "(*.pfx)|*.pfx|(*.p12)|*.p12"), S_OK);
    EXPECT_EQ(PutNumber(object, commondialog::kDispFlags, 4), S_OK);
    // Action is set last because setting it shows the dialog, and FileName is read only
    // afterwards.
    EXPECT_EQ(PutNumber(object, commondialog::kDispAction, commondialog::kActionOpen), S_OK);
    return GetText(object, commondialog::kDispFileName);
}

}  // namespace dialog

// A fresh registry with the class registered and one object made by ProgID, as a caller does.
class CommonDialog : public ::testing::Test {
protected:
    // Declared before object, so it is destroyed only after the object has been released.
    testing_support::ScopedPrefix prefix;

    void SetUp() override {
        testing_support::RegisterModule(kModule);
        // COM must be initialized before CoCreateInstance, and TearDown balances this with
        // CoUninitialize.
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(text::FromUtf8(commondialog::kProgId).c_str(), &clsid), S_OK);
        // The ProgID must resolve to the class's published CLSID.
        EXPECT_EQ(clsid, MakeGuid(commondialog::kClsid));
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object.put_void()),
                  S_OK);
    }
    void TearDown() override {
        // The object is released before CoUninitialize. The UI backend is then reset so scripted
        // answers do not carry into the next test.
        object.Reset();
        CoUninitialize();
        ui::ResetFromEnvironment();
    }

    HRESULT PutText(DISPID id, const std::string& utf8) { return dialog::PutText(object.get(), id, utf8); }
    HRESULT PutNumber(DISPID id, LONG n, EXCEPINFO* info = nullptr) {
        return dialog::PutNumber(object.get(), id, n, info);
    }
    std::string GetText(DISPID id) { return dialog::GetText(object.get(), id); }
    std::string Browse(const std::string& proposed) { return dialog::Browse(object.get(), proposed); }

    ComPtr<IDispatch> object;
};

TEST_F(CommonDialog, OpenDialogAnswersFromTheScript) {
    const struct {
        const char* name;
        std::vector<std::string> script;
        std::string proposed;
        std::string fileName;   // FileName afterwards
        std::string answer;     // the end of the transcript line
    } cases[] = {
        {"a chosen file", {"file /keys/my key.p12"}, "", "/keys/my key.p12", "answer=file path=\"/keys/my key.p12\""},
        {"a non-ASCII path", {"file /keys/Zo\xC3\xAB\xE2\x82\xAC.pfx"}, "", "/keys/Zo\xC3\xAB\xE2\x82\xAC.pfx", "answer=file"},
        {"cancelled", {"file-cancel"}, "", "", "answer=cancel"},
        {"cancelled with a name proposed", {"file-cancel"}, "old.p12", "", "answer=cancel"},
        {"the script ran out", {}, "old.p12", "", "answer=cancel"},
        {"nothing can be shown", {"unavailable"}, "old.p12", "", "answer=unavailable"},
    };
    // Each case gets its own UiScript and a backend reset at the end. An empty script stands for
    // running out, which must read as a cancel and set ScriptRanOut.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UiScript script(c.script);
        // Cancelling, running out and being unavailable all leave FileName empty, even when a name
        // was proposed.
        EXPECT_EQ(Browse(c.proposed), c.fileName);
        std::vector<std::string> shown = script.Shown("open title=");
        // Each Browse must show exactly one open dialog.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find("filter=\"(*.pfx)|*.pfx|(*.p12)|*.p12\" flags=4"), std::string::npos) << shown[0];
        EXPECT_NE(shown[0].find(c.answer), std::string::npos) << shown[0];
        EXPECT_EQ(ui::ScriptRanOut(), c.script.empty());
        ui::ResetFromEnvironment();
    }
}

TEST_F(CommonDialog, NoneBackendIsACancelledDialog) {
    testing_support::ScopedEnv none("CHEQUESIGN_UI", "none");
    // The backend is chosen from the environment, so it must be read again after the variable is
    // set.
    ui::ResetFromEnvironment();
    // With the none backend, Browse returns empty text just as a cancel does.
    EXPECT_EQ(Browse("old.p12"), "");
}

TEST_F(CommonDialog, PropertiesByNameKeepTheirValues) {
    const struct {
        const char* name;
        DISPID id;
    } names[] = {{"FileName", commondialog::kDispFileName}, {"filter", commondialog::kDispFilter},
                 {"FLAGS", commondialog::kDispFlags}, {"Action", commondialog::kDispAction}};
    // The names differ in case, and each one must still give the header's DISPID, so lookup
    // ignores case.
    for (const auto& n : names) {
        std::u16string wide = text::FromUtf8(n.name);
        LPOLESTR list[] = {wide.data()};
        DISPID id = 0;
        EXPECT_EQ(object->GetIDsOfNames(IID_NULL, list, 1, 0, &id), S_OK) << n.name;
        EXPECT_EQ(id, n.id) << n.name;
    }
    std::u16string unknown = u"ShowSave";
    LPOLESTR list[] = {unknown.data()};
    DISPID id = 0;
    // ShowSave is not a member, so its lookup fails.
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, list, 1, 0, &id), DISP_E_UNKNOWNNAME);

    ASSERT_EQ(PutText(commondialog::kDispFilter, "All|*.*"), S_OK);
    EXPECT_EQ(GetText(commondialog::kDispFilter), "All|*.*");
    // Flags given as text are converted, as a script host's variables are.
    ASSERT_EQ(PutText(commondialog::kDispFlags, "4100"), S_OK);
    VARIANT v;
    VariantInit(&v);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    ASSERT_EQ(object->Invoke(commondialog::kDispFlags, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v, nullptr,
                             nullptr),
              S_OK);
    EXPECT_EQ(v.vt, VT_I4);
    // The text 4100 is stored as an I4 and read back as VT_I4.
    EXPECT_EQ(v.lVal, 4100);
}

TEST_F(CommonDialog, RefusedCallsShowNothing) {
    UiScript script({"file /not/used.p12"});
    EXCEPINFO info{};
    EXPECT_EQ(PutNumber(commondialog::kDispAction, 2, &info), DISP_E_EXCEPTION);  // Save is not served
    // The actual error is in EXCEPINFO's scode. The strings EXCEPINFO carries belong to the
    // caller, who must free them.
    EXPECT_EQ(info.scode, E_INVALIDARG);
    EXPECT_NE(text::ToUtf8(text::View(info.bstrDescription)).find("Invalid property value"), std::string::npos);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrHelpFile);
    EXPECT_EQ(PutText(commondialog::kDispFlags, "four"), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(PutText(commondialog::kDispAction, "70000"), DISP_E_OVERFLOW);

    // A put without the DISPID_PROPERTYPUT name, and a get with an argument.
    VARIANT one;
    one.vt = VT_I4;
    one.lVal = 1;
    DISPPARAMS unnamed{&one, nullptr, 1, 0};
    EXPECT_EQ(object->Invoke(commondialog::kDispAction, IID_NULL, 0, DISPATCH_PROPERTYPUT, &unnamed, nullptr,
                             nullptr, nullptr),
              DISP_E_PARAMNOTFOUND);
    EXPECT_EQ(object->Invoke(commondialog::kDispAction, IID_NULL, 0, DISPATCH_PROPERTYGET, &unnamed, nullptr,
                             nullptr, nullptr),
              DISP_E_BADPARAMCOUNT);
    // Null params are accepted when the DISPID is unknown.
    EXPECT_EQ(object->Invoke(99, IID_NULL, 0, DISPATCH_PROPERTYGET, nullptr, nullptr, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    // None of the refused calls showed a dialog, so the scripted answer stays unused.
    EXPECT_TRUE(script.Shown("open title=").empty());
}

// Child on its own pseudo-terminal: asks for a key file through the terminal backend; the exit
// code says whether FileName came back as expected.
[[noreturn]] void BrowseOnTerminal(int slave, const std::string& expected) {
    // setsid makes the child a session leader, which lets TIOCSCTTY make the pty slave its
    // controlling terminal.
    setsid();
    // Each setup step has its own exit code, 10 to 12, and 13 means FileName differed, so a
    // failing status shows which step broke.
    if (ioctl(slave, TIOCSCTTY, 0) != 0 || !ui::SetBackend("terminal")) _exit(10);
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) _exit(11);
    ComPtr<IDispatch> object;
    if (FAILED(CoCreateInstance(MakeGuid(commondialog::kClsid), nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                object.put_void())))
        _exit(12);
    // _exit skips atexit handlers and the test framework state the child inherited from the
    // parent.
    _exit(dialog::Browse(object.get(), "") == expected ? 0 : 13);
}

TEST(CommonDialogTerminal, ShowsTheFilterAndAsksForAPath) {
    testing_support::ScopedPrefix prefix;
    testing_support::RegisterModule(kModule);
    const struct {
        const char* name;
        const char* typed;
        const char* fileName;
    } cases[] = {
        {"a path typed", "/keys/my.p12\r", "/keys/my.p12"},
        {"nothing typed", "\r", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The child runs BrowseOnTerminal on the slave side, while the parent keeps the master to
        // read the screen and to type.
        const testing_support::PtyChild pty = testing_support::StartOnPty([&](int slave) { BrowseOnTerminal(slave, c.fileName); });
        const pid_t child = pty.pid;
        const int master = pty.master;
        std::string screen;
        // The parent waits for the end of the prompt before typing, so the input arrives after the
        // child asks for it.
        const bool asked = testing_support::ReadUntil(master, screen, "cancels): ");
        if (asked) {
            const std::string typed = c.typed;
            EXPECT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
        }
        // The child's remaining output is collected into screen, so the messages below can show
        // it.
        testing_support::ReadUntil(master, screen, "\x04");  // everything up to the child's end
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(master);
        // The asserts come after waitpid and close, so a missing prompt still reaps the child and
        // closes the master.
        ASSERT_TRUE(asked) << screen;
        // The prompt must show the filter text that Browse set.
        EXPECT_NE(screen.find("(*.pfx)|*.pfx|(*.p12)|*.p12"), std::string::npos) << screen;
        ASSERT_TRUE(WIFEXITED(status));
        // Status 0 means FileName matched; when nothing is typed, the expected name is empty text.
        EXPECT_EQ(WEXITSTATUS(status), 0) << screen;
    }
}

}  // namespace
