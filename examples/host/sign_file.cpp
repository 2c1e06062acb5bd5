// A host of the signer component: signs an XML file the way any program does, by creating
// "signer.clsXMLsigning" through the registry and calling it late-bound.
//
//   sign_file [--trace] KEYSTORE IN OUT
//
// KEYSTORE is "SMARTCARD" or any other name for a PKCS#12 key file; the PIN or the key file and
// its password are asked for in the component's dialogs (CHEQUESIGN_UI decides how). On success
// OUT holds the signed document; otherwise the component's status code is printed and the exit
// status is 1.
//
// Build against an installed tree:
//   c++ -std=c++20 sign_file.cpp $(pkg-config --cflags --libs chequesign) -o sign_file
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/com/interfaces.h"
#include "platform/com/types.h"
#include "platform/com_services/creation.h"
#include "platform/text/codepage.h"
#include "platform/text/utf8.h"

namespace {

// The calls of one object, by name, with the arguments a script would pass: by reference.
class LateBound {
public:
    explicit LateBound(IDispatch* object) : object_(object) {}
    ~LateBound() { object_->Release(); }
    LateBound(const LateBound&) = delete;
    LateBound& operator=(const LateBound&) = delete;

    // Calls a method; its result goes to *result (VariantClear it afterwards).
    HRESULT Call(const char16_t* name, std::vector<VARIANT>& args, VARIANT* result) {
        DISPID id = 0;
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        HRESULT hr = object_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        if (FAILED(hr)) return hr;
        std::vector<VARIANT> refs(args.size());  // last argument first
        for (size_t i = 0; i < args.size(); ++i) {
            VARIANT& ref = refs[args.size() - 1 - i];
            VariantInit(&ref);
            ref.vt = VT_BYREF | args[i].vt;
            ref.byref = &args[i].lVal;  // every member of the union starts here
        }
        DISPPARAMS params{refs.data(), nullptr, static_cast<UINT>(refs.size()), 0};
        EXCEPINFO info{};
        UINT argErr = 0;
        VariantInit(result);
        return object_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result, &info,
                               &argErr);
    }

private:
    IDispatch* object_;
};

VARIANT Text(const std::u16string& text) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return v;
}

VARIANT Boolean(bool value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

bool ReadUtf8(const char* path, std::u16string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    *text = text::FromUtf8(bytes);
    return true;
}

bool WriteUtf8(const char* path, std::u16string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text::ToUtf8(text);
    out.close();
    return static_cast<bool>(out);
}

int Fail(const std::string& what, HRESULT hr) {
    std::fprintf(stderr, "sign_file: %s failed: 0x%08X\n", what.c_str(), static_cast<unsigned>(hr));
    return 1;
}

int Sign(bool trace, const char* keyStore, const char* in, const char* out) {
    std::u16string document;
    if (!ReadUtf8(in, &document)) {
        std::fprintf(stderr, "sign_file: cannot read %s\n", in);
        return 1;
    }
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(u"signer.clsXMLsigning", &clsid);
    if (FAILED(hr)) return Fail("finding signer.clsXMLsigning", hr);
    IDispatch* raw = nullptr;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&raw));
    if (FAILED(hr)) return Fail("creating signer.clsXMLsigning", hr);
    LateBound signer(raw);

    std::vector<VARIANT> flag{Boolean(trace)};
    VARIANT none;
    hr = signer.Call(u"SetTRaceFlag", flag, &none);
    VariantClear(&none);
    if (FAILED(hr)) return Fail("SetTRaceFlag", hr);

    std::vector<VARIANT> args{Text(document), Text(text::FromUtf8(keyStore))};
    VARIANT signedText;
    hr = signer.Call(u"XMLSign", args, &signedText);
    for (VARIANT& a : args) VariantClear(&a);
    if (FAILED(hr)) return Fail("XMLSign", hr);
    const bool haveResult = signedText.vt == VT_BSTR && SysStringLen(signedText.bstrVal) > 0;
    bool written = haveResult && WriteUtf8(out, text::View(signedText.bstrVal));
    VariantClear(&signedText);
    if (haveResult && !written) {
        std::fprintf(stderr, "sign_file: cannot write %s\n", out);
        return 1;
    }

    // An empty result means the document was not signed; the status code says why.
    std::vector<VARIANT> noArgs;
    VARIANT code;
    hr = signer.Call(u"getErrorCode", noArgs, &code);
    if (FAILED(hr)) return Fail("getErrorCode", hr);
    VARIANT number;
    VariantInit(&number);
    const long status = SUCCEEDED(VariantChangeType(&number, &code, 0, VT_I4)) ? number.lVal : -1;
    VariantClear(&code);
    std::printf("status %ld\n", status);
    return written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const bool trace = !args.empty() && args[0] == "--trace";
    if (trace) args.erase(args.begin());
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: sign_file [--trace] KEYSTORE IN OUT\n");
        return 2;
    }
    if (FAILED(CoInitialize(nullptr))) return 1;
    const int status = Sign(trace, args[0].c_str(), args[1].c_str(), args[2].c_str());
    CoUninitialize();
    return status;
}
