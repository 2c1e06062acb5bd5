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
#include "platform/text/utf8.h"
#include "platform/ui/dialog.h"
#include "signer/identities.h"
#include "tools/xmlsign/dialog_answers.h"
#include "tools/xmlsign/exit_codes.h"
#include "tools/xmlsign/progress.h"
#include "tools/xmlsign/sign_checks.h"
#include "tools/xmlsign/sign_messages.h"
#include "tools/xmlsign/sign_options.h"
#include "tools/xmlsign/signer_logs.h"
#include "tools/xmlsign/subcommands.h"
#include "tools/xmlsign/text_files.h"

namespace xmlsign {

namespace {

// The last line of the signer's error log, or "".
std::string LastErrorLogLine() {
    std::optional<std::string> module = SignerModuleFile();
    if (!module) return "";
    std::ifstream log(std::filesystem::path(SignerLogFolder(*module)) / kErrorLogName, std::ios::binary);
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

// What is wrong before anyone is asked for anything, or "".
std::string ProblemBeforeAsking(const SignOptions& o) {
    std::string problem;
    if (!o.out.empty() && !(problem = OutputProblem(o.out)).empty()) return problem;
    if (!o.keyFile.empty() && !(problem = KeyFileProblem(o.keyFile)).empty()) return problem;
    return PrepareAnswers(o);
}

// Why a call that set no status code failed: the only steps that fail so are a cancelled key-file
// dialog and a trace log that cannot be opened, which fails before any dialog.
std::string NoStatusMessage(const SignOptions& o, int showingsBefore) {
    if (o.trace && ui::DialogShowings() == showingsBefore) return NoStatusCodeMessage(NoStatusCause::TraceLog);
    return NoStatusCodeMessage(NoStatusCause::Cancelled);
}

int Sign(const SignOptions& o) {
    std::string error;
    std::optional<std::u16string> document = ReadText(o.file, &error);
    if (!document) return Fail(error);
    if (std::string problem = ProblemBeforeAsking(o); !problem.empty()) return Fail(problem);
    const Progress progress(o.quiet, document->size());
    progress.Stage("read " + progress.Size() + " from " + DisplayName(o.file));

    com::ComPtr<IDispatch> signer;
    try {
        signer = runtime::CreateObject(text::FromUtf8(signer_ids::kProgId));
    } catch (const runtime::Error& e) {
        return Fail(std::string("cannot create ") + signer_ids::kProgId + " (is signer.so registered? xmlsign doctor tells): " +
                    text::ToUtf8(e.Description()));
    }
    com::Variant result;
    std::u16string converted;  // the result as text when it did not come as one
    std::u16string_view signedDocument;
    long status = 0;
    const int showingsBefore = ui::DialogShowings();
    try {
        if (o.trace) {
            VARIANT_BOOL on = VARIANT_TRUE;
            VARIANTARG flag;
            VariantInit(&flag);
            flag.vt = VT_BYREF | VT_BOOL;
            flag.pboolVal = &on;
            runtime::CallMethod(signer.get(), signer_ids::dispidSetTRaceFlag, {flag});
        }
        // One copy of a large document alive at a time: the text goes into the argument, and the
        // argument (which the signer replaces) goes before the result is copied out.
        auto text = std::make_unique<runtime::ByRefText>(*document);
        document.reset();
        runtime::ByRefText keyStore(text::FromUtf8(o.keyStore));
        progress.Stage("signing: the digest of the document, then the signature with the " +
                       std::string(o.smartCard() ? "smart card" : "key file"));
        result = runtime::CallMethod(signer.get(), signer_ids::dispidXMLSign, {text->Arg(), keyStore.Arg()});
        text.reset();
        // A large signed document is written from the result itself, not from a copy of it.
        if (result.get().vt == VT_BSTR) {
            signedDocument = text::View(result.get().bstrVal);
        } else {
            converted = runtime::CStr(result.get());
            signedDocument = converted;
        }
        if (signedDocument.empty())
            status = runtime::CLng(runtime::CallMethod(signer.get(), signer_ids::dispidGetErrorCode).get());
    } catch (const runtime::Error& e) {
        return Fail(DisplayName(o.file) + ": the signer failed: " + text::ToUtf8(e.Description()));
    }
    if (signedDocument.empty()) {
        std::string why = status == 0 ? NoStatusMessage(o, showingsBefore) : StatusCodeMessage(status, LastErrorLogLine());
        if (AnswersRanOut(o)) why += " (the " + std::string(o.smartCard() ? "PIN" : "password") + " given was not accepted)";
        return Fail(DisplayName(o.file) + " was not signed: " + why);
    }

    progress.Stage("writing the signed document to " + (o.out.empty() ? std::string("standard output") : o.out));
    bool written = o.out.empty() ? WriteStdout(signedDocument, &error) : WriteFileWhole(o.out, signedDocument, &error);
    return written ? kExitOk : Fail(error);
}

}  // namespace

int RunSign(const std::vector<std::string>& args) {
    SignOptions o;
    if (int usage = ParseSignOptions(args, &o); usage != 0) return usage;

    HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int status = Sign(o);
    if (SUCCEEDED(init)) CoUninitialize();
    return status;
}

}  // namespace xmlsign
