/*
 * Implements the Base64Lib.Base64 object. Each interface method checks its arguments, runs its
 * work inside Guard, and leaves a description of any failure in lastError_. The Disp* wrappers
 * call the matching interface method and turn a failing HRESULT into a com::DispatchError carrying
 * that description. Map ties those wrappers to dispatch IDs, names and argument types. Text is
 * converted to ANSI bytes before encoding, and file names reach the file helpers as UTF-8.
 */
#include "components/base64lib/base64_object.h"

#include <new>

#include "components/base64lib/base64_codec.h"
#include "components/base64lib/base64_files.h"
#include "platform/com_services/com_ptr.h"
#include "platform/text/codepage.h"
#include "platform/text/utf8.h"

namespace base64lib {
namespace {

// The interface ID QueryInterface compares against, built once from kIid.
const IID kIBase64 = MakeGuid(kIid);

// Base64 output is ASCII, so widening each char keeps the text. A null result means the allocation
// failed, and callers check for it.
BSTR AsciiBstr(const std::string& ascii) {
    std::u16string wide(ascii.begin(), ascii.end());
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

// Runs a method body; whatever it throws becomes a failing HRESULT.
template <class Body>
HRESULT Guard(std::string* lastError, Body body) {
    try {
        // Cleared first so that a successful call leaves no stale description for the dispatch
        // path.
        lastError->clear();
        return body();
    } catch (const std::bad_alloc&) {
        *lastError = "out of memory";
        return E_OUTOFMEMORY;
    } catch (...) {
        *lastError = "unexpected error";
        return E_UNEXPECTED;
    }
}

}  // namespace

HRESULT Base64::QueryInterface(REFIID iid, void** object) {
    // Both interfaces are answered by this one object.
    return com::QueryFrom(iid, object, {{kIBase64, this}, {IID_IDispatch, this}});
}

HRESULT Base64::EncodeText(BSTR text, BSTR* result) {
    if (result == nullptr) return E_POINTER;
    *result = nullptr;
    return Guard(&lastError_, [&]() -> HRESULT {
        *result = AsciiBstr(Encode(text::ToAnsi(text::View(text))));
        return *result ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT Base64::DecodeToFile(BSTR base64, BSTR fileName) {
    return Guard(&lastError_, [&]() -> HRESULT {
        // SysStringLen gives 0 for a null BSTR too, so a missing name and an empty name are both
        // refused.
        if (SysStringLen(fileName) == 0) {
            lastError_ = "no file name given";
            return E_INVALIDARG;
        }
        std::string bytes;
        if (!Decode(text::ToUtf8(text::View(base64)), &bytes)) {
            lastError_ = "the text is not base64";
            return E_INVALIDARG;
        }
        FileResult r = WriteWholeFile(text::ToUtf8(text::View(fileName)), bytes);
        // Takes the file helper's message whether or not the write failed.
        lastError_ = r.message;
        return r.hr;
    });
}

HRESULT Base64::EncodeFile(BSTR* fileName, BSTR* result) {
    if (result == nullptr || fileName == nullptr) {
        // A null fileName still clears the result when there is one to clear.
        if (result != nullptr) *result = nullptr;
        return E_POINTER;
    }
    *result = nullptr;
    return Guard(&lastError_, [&]() -> HRESULT {
        if (SysStringLen(*fileName) == 0) {
            lastError_ = "no file name given";
            return E_INVALIDARG;
        }
        // A NUL inside the name would make the system open a shorter name: another file.
        if (text::View(*fileName).find(u'\0') != std::u16string_view::npos) {
            lastError_ = "the file name holds a NUL character";
            return E_INVALIDARG;
        }
        std::string bytes;
        FileResult r = ReadWholeFile(text::ToUtf8(text::View(*fileName)), &bytes);
        if (FAILED(r.hr)) {
            lastError_ = r.message;
            return r.hr;
        }
        *result = AsciiBstr(Encode(bytes));
        return *result ? S_OK : E_OUTOFMEMORY;
    });
}

namespace {
void ThrowOnFailure(HRESULT hr, const std::string& description) {
    if (FAILED(hr)) throw com::DispatchError(hr, description, kProgId);
}
}  // namespace

BSTR Base64::DispEncodeText(BSTR text) {
    com::BStr result;
    // lastError_ is read after the call, so it holds what EncodeText recorded.
    ThrowOnFailure(EncodeText(text, result.put()), lastError_);
    return result.release();
}

void Base64::DispDecodeToFile(BSTR base64, BSTR fileName) {
    ThrowOnFailure(DecodeToFile(base64, fileName), lastError_);
}

BSTR Base64::DispEncodeFile(BSTR* fileName) {
    com::BStr result;
    ThrowOnFailure(EncodeFile(fileName, result.put()), lastError_);
    return result.release();
}

const com::DispatchMap<Base64>& Base64::Map() {
    // Built on the first call and kept. EncodeFile's argument is declared VT_BSTR | VT_BYREF to
    // match its BSTR* parameter.
    static const com::DispatchMap<Base64> map(kProgId, {
        {kDispEncodeText, "EncodeText", VT_BSTR, {VT_BSTR}, &Base64::DispEncodeText},
        {kDispDecodeToFile, "DecodeToFile", VT_EMPTY, {VT_BSTR, VT_BSTR}, &Base64::DispDecodeToFile},
        {kDispEncodeFile, "EncodeFile", VT_BSTR, {VT_BSTR | VT_BYREF}, &Base64::DispEncodeFile},
    });
    return map;
}

}  // namespace base64lib
