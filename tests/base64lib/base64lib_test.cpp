/*
 * Tests the Base64Lib component loaded from the build tree: file encoding through the raw ninth
 * interface slot, the failure HRESULTs for paths it must refuse, text encoding and decoding to
 * files, the same methods through IDispatch, and registration with the unload check. Before each
 * fixture test the class is registered, a single-threaded apartment is initialised and an instance
 * is created; afterwards the instance is released before the apartment ends. The library is loaded
 * once and shared by all tests.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "components/base64lib/base64_interface.h"
#include "platform/com_services/com_ptr.h"
#include "platform/com_services/creation.h"
#include "platform/loader/loader.h"
#include "platform/registry/registry.h"
#include "platform/text/codepage.h"
#include "platform/text/utf8.h"
#include "tests/support/temp_dir.h"

namespace {

using base64lib::IBase64;
using com::BStr;
using com::ComPtr;

// The registration test expects InprocServer32 to hold the canonical form of this path.
const std::string kModule = std::string(CS_BUILD_DIR) + "/lib/Base64Lib.so";

// Loaded on first use and never freed, so every test shares one load; a failed load stays null,
// and each SetUp then reports loader::LastError.
HMODULE Module() {
    static HMODULE module = LoadLibraryA(kModule.c_str());
    return module;
}

// The export is called as a function taking no arguments and returning an HRESULT, so one lookup
// serves both register and unregister; a missing export reads as E_FAIL.
HRESULT CallExport(const char* name) {
    auto fn = loader::Lookup<PFN_DllRegisterServer>(Module(), name);
    return fn ? fn() : E_FAIL;
}

// "(missing)" stands for both an absent key and an absent value; a null valueName reads the key's
// default value.
std::string ClassesString(const std::string& path, const char* valueName) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "(missing)";
    char buffer[1024] = {};
    // One byte less than the zeroed buffer, so even a 1023-byte value still ends in a NUL.
    DWORD size = sizeof buffer - 1, type = 0;
    LONG rc = RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? buffer : "(missing)";
}

// A fresh registry with the class registered, the thread initialised, and a folder for files.
class Base64Lib : public ::testing::Test {
protected:
    // Declared before object, so object is destroyed before the folder and the prefix go.
    testing_support::ScopedPrefix prefix;
    testing_support::TempDir files;

    // The order matters: the module must load before it registers, the class must be registered
    // before CLSIDFromProgID can resolve the ProgID, and the apartment must exist before
    // CoCreateInstance.
    void SetUp() override {
        ASSERT_NE(Module(), nullptr) << loader::LastError();
        ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(text::FromUtf8(base64lib::kProgId).c_str(), &clsid), S_OK);
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, MakeGuid(base64lib::kIid),
                                   object.put_void()),
                  S_OK);
    }
    void TearDown() override {
        // The instance is released while its apartment is still initialised.
        object.Reset();
        CoUninitialize();
    }
    std::string File(const std::string& name, const std::string& content) {
        // The vector test writes data.bin again for each case.
        std::string path = (files.path() / name).string();
        testing_support::WriteFile(path, content);
        return path;
    }
    // Entry 9 of the interface table, called the way a caller that knows only the slot does.
    HRESULT EncodeFileBySlot(const std::string& path, BStr* result) {
        using Slot = HRESULT (*)(IBase64*, BSTR*, BSTR*);
        // The object's first word points at its function table; entry 9 is taken from it and
        // called with the object as its first argument.
        Slot slot = (*reinterpret_cast<Slot**>(object.get()))[9];
        BStr name = BStr::FromUtf8(path);
        // The method takes the file name as BSTR*, so the raw pointer is passed by address while
        // name keeps the string alive.
        BSTR raw = name.get();
        return slot(object.get(), &raw, result->put());
    }

    ComPtr<IBase64> object;
};

// Each size is given apart from the literal so that embedded zero bytes count. For "f" (0x66 =
// 01100110), the groups 011001 = 25 and 10 padded to 100000 = 32 give "Zg", and the output is
// padded with "==".
const struct {
    const char* bytes;
    size_t size;
    const char* base64;
} kVectors[] = {
    {"", 0, ""},
    {"f", 1, "Zg=="},
    {"fo", 2, "Zm8="},
    {"foo", 3, "Zm9v"},
    {"foob", 4, "Zm9vYg=="},
    {"fooba", 5, "Zm9vYmE="},
    {"foobar", 6, "Zm9vYmFy"},
    {"\x00\xFF\xFE\x10\x80", 5, "AP/+EIA="},
    {"\r\n\x00\x01", 4, "DQoAAQ=="},
};

TEST_F(Base64Lib, EncodeFileThroughSlotNineOnRfc4648Vectors) {
    for (auto& v : kVectors) {
        std::string path = File("data.bin", std::string(v.bytes, v.size));
        BStr result;
        ASSERT_EQ(EncodeFileBySlot(path, &result), S_OK) << v.base64;
        EXPECT_EQ(result.ToUtf8(), v.base64);
        // The empty vector must come back as an allocated empty string.
        EXPECT_NE(result.get(), nullptr);  // empty text, not a missing one
    }
}

TEST_F(Base64Lib, EncodeFileFailuresAreHResultsAndNoText) {
    std::string big = (files.path() / "big.bin").string();
    {
        std::ofstream(big).close();
        // resize_file extends the file without writing data; the case list expects this one byte
        // past 64 MiB to fail.
        std::filesystem::resize_file(big, 64u * 1024 * 1024 + 1);  // sparse: cheap to make
    }
    const std::string dir = files.str();
    const std::string real = (files.path() / "real.bin").string();
    std::ofstream(real) << "bytes";
    const std::string fifo = (files.path() / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = (files.path() / "link.bin").string();
    std::filesystem::create_symlink(real, link);
    // Each case is a path the component must refuse, with its expected HRESULT.
    struct {
        const char* name;
        std::string path;
        HRESULT hr;
    } cases[] = {
        {"missing file", (files.path() / "missing.bin").string(), HRESULT_FROM_WIN32(2)},
        {"a directory", dir, E_ACCESSDENIED},
        {"a FIFO", fifo, E_ACCESSDENIED},
        {"over 64 MiB", big, HRESULT_FROM_WIN32(223)},
        {"no name", "", E_INVALIDARG},
        // The part before the NUL names a file that exists: it must not be read instead.
        {"a NUL inside the name", real + std::string("\0.sig", 5), E_INVALIDARG},
        // A link in place of the file a caller wrote could point at anything the caller may read.
        {"a symbolic link to a file", link, E_ACCESSDENIED},
    };
    for (auto& c : cases) {
        BStr result;
        EXPECT_EQ(EncodeFileBySlot(c.path, &result), c.hr) << c.name;
        // A failing call must not hand back text, so result stays null.
        EXPECT_EQ(result.get(), nullptr) << c.name;
    }
    BStr out;
    // A null name pointer is refused with E_POINTER.
    EXPECT_EQ(object->EncodeFile(nullptr, out.put()), E_POINTER);
}

TEST_F(Base64Lib, TextAndDecodeThroughTheInterface) {
    BStr result;
    // The bytes 5A 6F EB split into the 6-bit groups 22, 38, 63 and 43, which give W, m, / and r.
    ASSERT_EQ(object->EncodeText(BStr(u"Zo\u00EB").get(), result.put()), S_OK);
    EXPECT_EQ(result.ToUtf8(), "Wm/r");  // the ANSI bytes 5A 6F EB

    {  // a new file is never writable by group or others
        // With umask 0 the process mask removes nothing, so the 0644 comes from the component's
        // own create mode.
        testing_support::ScopedUmask open(0);
        const std::string fresh = (files.path() / "fresh.bin").string();
        ASSERT_EQ(object->DecodeToFile(BStr(u"Zg==").get(), BStr::FromUtf8(fresh).get()), S_OK);
        EXPECT_EQ(testing_support::FileMode(fresh), 0644);
    }
    std::string path = (files.path() / "out.bin").string();
    // The old content is longer than the five decoded bytes, so an exact match shows the file was
    // truncated, not overwritten in place.
    File("out.bin", "old content that is longer");
    ASSERT_EQ(object->DecodeToFile(BStr(u"AP/+EIA=").get(), BStr::FromUtf8(path).get()), S_OK);
    EXPECT_EQ(testing_support::ReadFile(path), std::string("\x00\xFF\xFE\x10\x80", 5));

    // A character outside the alphabet, a short group, a lone character, and padding followed by
    // more data; each must give E_INVALIDARG.
    const char16_t* bad[] = {u"@@@@", u"Zg=", u"Z", u"Zg==Zg=="};
    for (const char16_t* text : bad)
        EXPECT_EQ(object->DecodeToFile(BStr(text).get(), BStr::FromUtf8(path).get()), E_INVALIDARG)
            << text::ToUtf8(text);
    // A path whose parent folders do not exist gives the same HRESULT as the missing-file case.
    EXPECT_EQ(object->DecodeToFile(BStr(u"Zg==").get(), BStr::FromUtf8(files.str() + "/no/dir/x").get()),
              HRESULT_FROM_WIN32(2));
}

TEST_F(Base64Lib, SameMethodsThroughIDispatch) {
    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(object.As(IID_IDispatch, &dispatch), S_OK);
    // The name is in lower case, so GetIDsOfNames must match it without regard to case.
    std::u16string name = u"encodefile";
    LPOLESTR names[] = {name.data()};
    DISPID id = 0;
    ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, base64lib::kDispEncodeFile);

    // The file name by reference, as a script host passes its variable.
    BSTR fileName = SysAllocString(text::FromUtf8(File("d.bin", "foobar")).c_str());
    VARIANT arg;
    arg.vt = VT_BYREF | VT_BSTR;
    // arg holds the variable's address, so reallocating fileName below changes what params passes
    // without rebuilding it.
    arg.pbstrVal = &fileName;
    DISPPARAMS params{&arg, nullptr, 1, 0};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO info{};
    ASSERT_EQ(dispatch->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, &info, nullptr), S_OK);
    EXPECT_EQ(text::ToUtf8(text::View(result.bstrVal)), "Zm9vYmFy");
    VariantClear(&result);

    // A missing file: DISP_E_EXCEPTION carrying the HRESULT and the path.
    SysFreeString(fileName);
    fileName = SysAllocString(u"/nonexistent/file.bin");
    // The failure comes back as DISP_E_EXCEPTION, with the real HRESULT in info.scode and the path
    // in the description; the test then frees the description and source strings it was given.
    ASSERT_EQ(dispatch->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, &info, nullptr),
              DISP_E_EXCEPTION);
    EXPECT_EQ(info.scode, HRESULT_FROM_WIN32(2));
    EXPECT_NE(text::ToUtf8(text::View(info.bstrDescription)).find("/nonexistent/file.bin"),
              std::string::npos);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrSource);
    SysFreeString(fileName);

    VARIANT text;
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(u"foo");
    DISPPARAMS one{&text, nullptr, 1, 0};
    // EncodeText takes its argument by value; "foo" encodes as in the vector table.
    ASSERT_EQ(dispatch->Invoke(base64lib::kDispEncodeText, IID_NULL, 0, DISPATCH_METHOD, &one, &result,
                               nullptr, nullptr),
              S_OK);
    EXPECT_EQ(text::ToUtf8(text::View(result.bstrVal)), "Zm9v");
    VariantClear(&result);
    VariantClear(&text);
}

// Not a fixture test: it needs no instance up front and checks the keys that registration writes
// (ProgID to CLSID, CLSID to ProgID, the server path and the threading model), that unregistering
// removes them, and that a second unregister still succeeds.
TEST(Base64LibModule, RegistrationRoundTripAndUnloading) {
    testing_support::ScopedPrefix prefix;
    ASSERT_NE(Module(), nullptr) << loader::LastError();
    const std::string classKey = std::string("CLSID\\") + base64lib::kClsid;
    const std::string progIdKey = base64lib::kProgId;
    ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
    EXPECT_EQ(ClassesString(progIdKey + "\\CLSID", nullptr), base64lib::kClsid);
    EXPECT_EQ(ClassesString(classKey + "\\ProgID", nullptr), base64lib::kProgId);
    EXPECT_EQ(ClassesString(classKey + "\\InprocServer32", nullptr),
              std::filesystem::canonical(kModule).string());
    EXPECT_EQ(ClassesString(classKey + "\\InprocServer32", "ThreadingModel"), "Apartment");

    ASSERT_EQ(CallExport("DllUnregisterServer"), S_OK);
    EXPECT_EQ(ClassesString(progIdKey + "\\CLSID", nullptr), "(missing)");
    EXPECT_EQ(ClassesString(classKey, nullptr), "(missing)");
    EXPECT_EQ(CallExport("DllUnregisterServer"), S_OK);  // missing counts as removed

    auto canUnload = loader::Lookup<PFN_DllCanUnloadNow>(Module(), "DllCanUnloadNow");
    auto getClassObject = loader::Lookup<PFN_DllGetClassObject>(Module(), "DllGetClassObject");
    ASSERT_TRUE(canUnload && getClassObject);
    ComPtr<IClassFactory> factory;
    // Holding only the class factory leaves the module unloadable: canUnload is S_OK then, S_FALSE
    // while an instance lives, and S_OK again once that instance is released.
    ASSERT_EQ(getClassObject(MakeGuid(base64lib::kClsid), IID_IClassFactory, factory.put_void()), S_OK);
    EXPECT_EQ(canUnload(), S_OK);
    ComPtr<IUnknown> instance;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, instance.put_void()), S_OK);
    EXPECT_EQ(canUnload(), S_FALSE);
    instance.Reset();
    EXPECT_EQ(canUnload(), S_OK);
}

}  // namespace
