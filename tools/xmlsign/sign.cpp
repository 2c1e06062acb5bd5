// xmlsign sign: signs a document through the signer component, the way any host does: the class
// is created by its ProgID through the registry and called late-bound.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "platform/com_services/creation.h"
#include "platform/registry/helpers.h"
#include "platform/runtime/error.h"
#include "platform/runtime/late_binding.h"
#include "platform/text/codepage.h"
#include "tools/xmlsign/command_line.h"
#include "tools/xmlsign/exit_codes.h"
#include "tools/xmlsign/sign_messages.h"
#include "tools/xmlsign/signer_client.h"
#include "tools/xmlsign/subcommands.h"
#include "tools/xmlsign/text_files.h"

namespace xmlsign {

namespace {

constexpr const char* kDefaultKeyStore = "SMARTCARD";
constexpr const char* kErrorLogName = "SignerErrorLog.txt";

struct SignOptions {
    std::string keyStore = kDefaultKeyStore;
    bool trace = false;
    std::string out;  // empty: standard output
    std::string file = "-";
};

// The last line of the error log beside the signer's module file, or "".
std::string LastErrorLogLine() {
    CLSID clsid{};
    std::u16string progId = text::FromUtf8(signer_client::kProgId);
    if (FAILED(CLSIDFromProgID(progId.c_str(), &clsid))) return "";
    std::optional<std::string> module =
        registry::ReadString(HKEY_CLASSES_ROOT, "CLSID\\" + GuidToString(clsid) + "\\InprocServer32");
    if (!module) return "";
    std::ifstream log(std::filesystem::path(*module).parent_path() / kErrorLogName, std::ios::binary);
    std::string line, last;
    while (std::getline(log, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        if (!line.empty()) last = line;
    }
    return text::ToUtf8(text::FromAnsi(last));  // the log is written in the ANSI code page
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "xmlsign: %s\n", message.c_str());
    return kExitFailed;
}

int Sign(const SignOptions& o) {
    std::string error;
    std::optional<std::u16string> document = ReadText(o.file, &error);
    if (!document) return Fail(error);

    com::ComPtr<IDispatch> signer;
    try {
        signer = runtime::CreateObject(text::FromUtf8(signer_client::kProgId));
    } catch (const runtime::Error& e) {
        return Fail(std::string("cannot create ") + signer_client::kProgId + " (is signer.so registered? xmlsign doctor tells): " +
                    text::ToUtf8(e.Description()));
    }
    com::Variant result;
    std::u16string converted;  // the result as text when it did not come as one
    std::u16string_view signedDocument;
    long status = 0;
    try {
        if (o.trace) {
            VARIANT_BOOL on = VARIANT_TRUE;
            VARIANTARG flag;
            VariantInit(&flag);
            flag.vt = VT_BYREF | VT_BOOL;
            flag.pboolVal = &on;
            runtime::CallMethod(signer.get(), signer_client::kDispSetTraceFlag, {flag});
        }
        // One copy of a large document alive at a time: the text goes into the argument, and the
        // argument (which the signer replaces) goes before the result is copied out.
        auto text = std::make_unique<runtime::ByRefText>(*document);
        document.reset();
        runtime::ByRefText keyStore(text::FromUtf8(o.keyStore));
        result = runtime::CallMethod(signer.get(), signer_client::kDispXmlSign, {text->Arg(), keyStore.Arg()});
        text.reset();
        // A large signed document is written from the result itself, not from a copy of it.
        if (result.get().vt == VT_BSTR) {
            signedDocument = text::View(result.get().bstrVal);
        } else {
            converted = runtime::CStr(result.get());
            signedDocument = converted;
        }
        if (signedDocument.empty())
            status = runtime::CLng(runtime::CallMethod(signer.get(), signer_client::kDispGetErrorCode).get());
    } catch (const runtime::Error& e) {
        return Fail(DisplayName(o.file) + ": the signer failed: " + text::ToUtf8(e.Description()));
    }
    if (signedDocument.empty())
        return Fail(DisplayName(o.file) + " was not signed: " + StatusCodeMessage(status, LastErrorLogLine()));

    bool written = o.out.empty() ? WriteStdout(signedDocument, &error) : WriteFileWhole(o.out, signedDocument, &error);
    return written ? kExitOk : Fail(error);
}

}  // namespace

int RunSign(const std::vector<std::string>& args) {
    ParsedArgs parsed;
    std::string error;
    if (!ParseArgs(args, {"--keystore", "-o"}, {"--trace"}, &parsed, &error)) return UsageError("sign", error);
    if (parsed.operands.size() > 1) return UsageError("sign", "give one FILE");
    SignOptions o;
    o.keyStore = parsed.Get("--keystore", kDefaultKeyStore);
    o.trace = parsed.Has("--trace");
    o.out = parsed.Get("-o");
    if (parsed.Has("-o") && o.out.empty()) return UsageError("sign", "-o needs a file name");
    if (!parsed.operands.empty()) o.file = parsed.operands[0];

    HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int status = Sign(o);
    if (SUCCEEDED(init)) CoUninitialize();
    return status;
}

}  // namespace xmlsign
