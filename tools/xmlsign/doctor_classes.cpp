// xmlsign doctor: the classes that signing creates.
#include <filesystem>
#include <string>

#include "components/base64lib/base64_interface.h"
#include "components/commondialog/commondialog_interface.h"
#include "components/keyfilesigner/keyfilesigner_interface.h"
#include "platform/com/hresult_text.h"
#include "platform/com_services/com_ptr.h"
#include "platform/com_services/creation.h"
#include "platform/loader/loader.h"
#include "platform/registry/helpers.h"
#include "platform/text/utf8.h"
#include "platform/xml/dom_interfaces.h"
#include "signer/identities.h"
#include "signing/identities.h"
#include "tools/xmlsign/doctor_checks.h"

namespace xmlsign {

namespace {

// How the signer finds each class: the control and the DOM by class identifier, the others by
// ProgID.
struct NeededClass {
    const char* role;
    std::string progId;  // empty: found by class identifier
    std::string clsid;
    const char* moduleFile;    // the module that serves it, beside the platform library
    bool keyFileOnly = false;  // only signing with a key file needs it; a card signs without it
};

// The command that registers the class from the module installed with these tools.
std::string RegisterCommand(const NeededClass& c) {
    const std::string platform = loader::ModulePathOf(reinterpret_cast<const void*>(&CoCreateInstance));
    const std::filesystem::path folder = std::filesystem::path(platform).parent_path().lexically_normal();
    return "to register it: regsvr " + (folder / c.moduleFile).string();
}

std::string ClassIdOf(const NeededClass& c, std::string* why) {
    if (c.progId.empty()) return c.clsid;
    CLSID clsid{};
    std::u16string wide = text::FromUtf8(c.progId);
    if (FAILED(CLSIDFromProgID(wide.c_str(), &clsid))) {
        *why = "\"" + c.progId + "\" is not registered (no HKCR\\" + c.progId + "\\CLSID)";
        return "";
    }
    return GuidToString(clsid);
}

void CheckClass(DoctorReport& report, const NeededClass& c) {
    const std::string topic = c.role;
    // A class that only key files need is a warning: signing with the smart card still works.
    auto problem = [&](const std::string& text) {
        if (c.keyFileOnly) return report.Warn(topic, text + "; signing with a key file cannot work", RegisterCommand(c));
        report.Fail(topic, text, RegisterCommand(c));
    };
    std::string why;
    const std::string clsid = ClassIdOf(c, &why);
    if (clsid.empty()) return problem(why);
    const std::string name = c.progId.empty() ? clsid : c.progId + " " + clsid;
    std::optional<std::string> module =
        registry::ReadString(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\InprocServer32");
    if (!module || module->empty())
        return problem(name + " is not registered (no HKCR\\CLSID\\" + clsid + "\\InprocServer32)");
    std::error_code ec;
    if (module->find('/') != std::string::npos && !std::filesystem::exists(*module, ec))
        return problem(name + " is registered with " + *module + ", which does not exist");
    HMODULE loaded = LoadLibraryA(module->c_str());  // stays loaded: the modules expect to live on
    if (loaded == nullptr) return problem(name + ": " + loader::LastError());
    if (GetProcAddress(loaded, "DllGetClassObject") == nullptr)
        return problem(name + ": " + *module + " has no DllGetClassObject");
    com::ComPtr<IClassFactory> factory;
    CLSID id{};
    GuidFromString(clsid, &id);
    if (HRESULT hr = CoGetClassObject(id, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.put_void());
        FAILED(hr) || !factory)
        return problem(name + ": " + *module + " loads but does not serve the class (" + com::HexHResult(hr) +
                       " " + com::DescribeHResult(hr) + ")");
    report.Ok(topic, name + " in " + *module);
}

}  // namespace

void CheckRegistration(DoctorReport& report) {
    // The machine scope's own line says why a prefix that cannot be used fails.
    if (std::string prefix; registry::TrustedPrefixDirectory(&prefix) != ERROR_SUCCESS) return;

    const NeededClass classes[] = {
        {"control", "", GuidToString(signing_ids::kControlClsid), "Signing.so"},
        {"Base64Lib", base64lib::kProgId, "", "Base64Lib.so"},
        {"DOM", "", kDomDocumentClsid, "xmldom.so"},
        {"key-file signer", keyfilesigner::kProgId, "", "KeyFileSigner.so", true},
        {"Open-file dialog", commondialog::kProgId, "", "CommonDialog.so", true},
        {"signer", signer_ids::kProgId, "", "signer.so"},
    };
    for (const NeededClass& c : classes) CheckClass(report, c);
}

}  // namespace xmlsign
