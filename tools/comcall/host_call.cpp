#include "tools/comcall/host_call.h"

#include "platform/com/excepinfo_owner.h"
#include "platform/com/hresult_text.h"
#include "platform/com/variant_owner.h"
#include "platform/com_services/com_ptr.h"
#include "platform/text/codepage.h"
#include "platform/text/utf8.h"
#include "tools/comcall/text_files.h"
#include "tools/comcall/value_text.h"

namespace comcall {
namespace {

// The host's variables for one call, and the by-reference arguments that point at them (last
// first, as DISPPARAMS wants them). The variables own what they hold; the references own nothing.
class HostVariables {
public:
    explicit HostVariables(const std::vector<Argument>& args) : vars_(args.size()), before_(args.size()) {
        for (size_t i = 0; i < args.size(); ++i) {
            VARIANT& v = *vars_[i].put();
            const Argument& a = args[i];
            switch (a.kind) {
                case Argument::Kind::Text:
                    v.vt = VT_BSTR;
                    v.bstrVal = SysAllocStringLen(a.text.data(), static_cast<UINT>(a.text.size()));
                    break;
                case Argument::Kind::Boolean:
                    v.vt = VT_BOOL;
                    v.boolVal = a.boolean ? VARIANT_TRUE : VARIANT_FALSE;
                    break;
                case Argument::Kind::Integer:  // a script's literal: Integer when it fits, else Long
                    if (a.integer >= INT16_MIN && a.integer <= INT16_MAX) {
                        v.vt = VT_I2;
                        v.iVal = static_cast<SHORT>(a.integer);
                    } else {
                        v.vt = VT_I4;
                        v.lVal = static_cast<LONG>(a.integer);
                    }
                    break;
            }
            VariantCopy(before_[i].put(), &v);
        }
        refs_.resize(args.size());
        for (size_t i = 0; i < args.size(); ++i) {
            VARIANT& r = refs_[args.size() - 1 - i];
            VARIANT& v = *vars_[i].modify();
            r.vt = VT_BYREF | v.vt;
            r.byref = &v.lVal;  // every member of the union starts here
        }
    }
    HostVariables(const HostVariables&) = delete;
    HostVariables& operator=(const HostVariables&) = delete;

    DISPPARAMS Params() { return {refs_.data(), nullptr, static_cast<UINT>(refs_.size()), 0}; }
    size_t size() const { return vars_.size(); }
    const VARIANT& value(size_t i) const { return vars_[i].get(); }
    bool Changed(size_t i) const {
        const VARIANT& a = before_[i].get();
        const VARIANT& b = vars_[i].get();
        if (a.vt != b.vt) return true;
        if (a.vt == VT_BSTR)
            return SysStringByteLen(a.bstrVal) != SysStringByteLen(b.bstrVal) ||
                   text::View(a.bstrVal) != text::View(b.bstrVal);
        return ValueText(a) != ValueText(b);
    }

private:
    std::vector<com::Variant> vars_;
    std::vector<com::Variant> before_;
    std::vector<VARIANT> refs_;
};

std::string OneLine(std::string s) {
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s;
}

std::string Failure(const std::string& label, HRESULT hr, const std::string& description) {
    return label + " ! " + com::HexHResult(hr) + " " + OneLine(description);
}

// What a failed Invoke reports: the member's own code and text for DISP_E_EXCEPTION.
std::string InvokeFailure(const Call& call, HRESULT hr, EXCEPINFO* info, UINT argErr) {
    if (hr == DISP_E_EXCEPTION) {
        if (info->pfnDeferredFillIn != nullptr) info->pfnDeferredFillIn(info);
        HRESULT code = FAILED(info->scode) ? info->scode : DISP_E_EXCEPTION;
        std::string text = text::ToUtf8(text::View(info->bstrDescription));
        return Failure(call.label, code, text.empty() ? com::DescribeHResult(code) : text);
    }
    std::string text = com::DescribeHResult(hr);
    if ((hr == DISP_E_TYPEMISMATCH || hr == DISP_E_OVERFLOW) && argErr < call.args.size())
        text += " (argument " + std::to_string(call.args.size() - argErr) + ")";
    return Failure(call.label, hr, text);
}

// Writes the result's text to the call's file (a number as its digits). An empty text writes
// nothing, so a failed signing call leaves no file behind.
std::string WriteResult(const Call& call, const VARIANT& result, bool* failed) {
    com::Variant textValue;
    HRESULT hr = VariantChangeType(textValue.put(), &result, 0, VT_BSTR);
    if (FAILED(hr)) return Failure(call.label, hr, "the result is not text: " + ValueText(result));
    const std::u16string resultText(text::View(textValue.get().bstrVal));
    if (resultText.empty()) {
        *failed = false;
        return call.label + " = \"\" (nothing written to " + call.resultFile + ")";
    }
    std::string error;
    if (!WriteTextFile(call.resultFile, resultText, &error)) return Failure(call.label, E_FAIL, error);
    *failed = false;
    return call.label + " = written to " + call.resultFile + " (" + std::to_string(resultText.size()) + " characters)";
}

}  // namespace

std::vector<std::string> PerformCall(IDispatch* object, const Call& call, bool* failed) {
    *failed = true;
    DISPID id = call.id.value_or(DISPID_UNKNOWN);
    if (!call.id) {
        std::u16string name = text::FromUtf8(call.name);
        LPOLESTR names[] = {name.data()};
        HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        if (FAILED(hr)) return {Failure(call.label, hr, com::DescribeHResult(hr))};
    }
    HostVariables vars(call.args);
    DISPPARAMS params = vars.Params();
    com::Variant result;
    com::ExcepInfo info;
    UINT argErr = static_cast<UINT>(-1);
    HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                                &params, result.put(), &info.info, &argErr);
    std::vector<std::string> lines;
    if (FAILED(hr)) {
        lines.push_back(InvokeFailure(call, hr, &info.info, argErr));
    } else if (!call.resultFile.empty()) {
        lines.push_back(WriteResult(call, result.get(), failed));
    } else {
        *failed = false;
        lines.push_back(call.label + " = " + ValueText(result.get()));
        for (size_t i = 0; i < vars.size(); ++i)
            if (vars.Changed(i))
                lines.push_back("  arg " + std::to_string(i + 1) + " = " + ValueText(vars.value(i)));
    }
    return lines;
}

}  // namespace comcall
