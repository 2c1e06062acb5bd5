/*
 * Exercises the COM runtime calls against registry contents written by the tests or by the sample
 * server's DllRegisterServer export. Apartment checks the per-thread initialization count. The
 * Creation fixture holds one apartment per test and drives registration, ProgID lookup and
 * CoCreateInstance, checking both the HRESULT and the text LastCreationError leaves behind.
 * HResultText checks the table that names and describes HRESULT values.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/com/hresult_text.h"
#include "platform/com_services/com_ptr.h"
#include "platform/com_services/creation.h"
#include "platform/registry/registry.h"
#include "tests/com/sample_server.h"
#include "tests/com/server_fixture.h"

namespace {

using com::ComPtr;

// Writes the unnamed default value of an HKEY_CLASSES_ROOT key, creating the key if needed; the
// size includes the terminating null. An ASSERT failure returns from this helper only, not from
// the calling test.
void SetClassesString(const std::string& path, const char* value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                             static_cast<DWORD>(strlen(value) + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// A key counts as present when it opens for reading.
bool ClassesKeyExists(const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

TEST(Apartment, CountsPerThread) {
    testing_support::ScopedPrefix prefix;
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    // A second initialization in the same mode is counted and answers S_FALSE, so two
    // CoUninitialize calls are now owed.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);  // not counted
    std::thread([] {
        // Another thread starts from nothing.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        CoUninitialize();
    }).join();
    // Drops the count from 2 to 1.
    CoUninitialize();
    ComPtr<IDispatch> object;
    EXPECT_NE(CoCreateInstance(GUID_NULL, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               object.put_void()),
              CO_E_NOTINITIALIZED);  // one count still held
    // Drops the count to zero, so the next creation reports CO_E_NOTINITIALIZED.
    CoUninitialize();
    CoUninitialize();  // one too many does nothing
    EXPECT_EQ(CoCreateInstance(GUID_NULL, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               object.put_void()),
              CO_E_NOTINITIALIZED);
    // S_OK rather than S_FALSE shows the extra CoUninitialize left the count at zero instead of
    // below it.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    CoUninitialize();
}

class Creation : public ServerFixture {
protected:
    // Each test runs inside a fresh single-threaded apartment, balanced by TearDown.
    void SetUp() override {
        ServerFixture::SetUp();
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    }
    void TearDown() override { CoUninitialize(); }
    // Creates with the in-process context unless a test asks for another.
    HRESULT Create(const CLSID& clsid, ComPtr<IDispatch>& out, DWORD context = CLSCTX_INPROC_SERVER) {
        return CoCreateInstance(clsid, nullptr, context, IID_IDispatch, out.put_void());
    }
};

TEST_F(Creation, RegistrationRoundTrip) {
    const std::string classKey = std::string("CLSID\\") + kSampleClsid;
    ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
    // Registration writes the ProgID's CLSID key and the class's InprocServer32 and ProgID keys.
    EXPECT_TRUE(ClassesKeyExists(std::string(kSampleProgId) + "\\CLSID"));
    EXPECT_TRUE(ClassesKeyExists(classKey + "\\InprocServer32"));
    EXPECT_TRUE(ClassesKeyExists(classKey + "\\ProgID"));
    ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);  // again: same result

    ASSERT_EQ(CallExport("DllUnregisterServer"), S_OK);
    EXPECT_FALSE(ClassesKeyExists(kSampleProgId));
    EXPECT_FALSE(ClassesKeyExists(classKey));
    EXPECT_EQ(CallExport("DllUnregisterServer"), S_OK);  // missing counts as removed
}

TEST_F(Creation, ByProgIdThroughTheRegistry) {
    ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"comtest.sample", &clsid), S_OK);  // key names ignore case
    EXPECT_EQ(clsid, MakeGuid(kSampleClsid));
    ComPtr<IDispatch> first, second;
    ASSERT_EQ(Create(clsid, first), S_OK);
    ASSERT_EQ(Create(clsid, second), S_OK);  // the module is loaded already
    // Each creation yields its own object.
    EXPECT_NE(first.get(), second.get());
    // A successful creation leaves the error text empty.
    EXPECT_EQ(com::LastCreationError(), "");

    // A version-independent ProgID leads through CurVer.
    SetClassesString("ComTest.Any\\CurVer", kSampleProgId);
    ASSERT_EQ(CLSIDFromProgID(u"ComTest.Any", &clsid), S_OK);
    EXPECT_EQ(clsid, MakeGuid(kSampleClsid));
}

TEST_F(Creation, ProgIdErrors) {
    SetClassesString("Broken.Class\\CLSID", "not a guid");
    // An unknown ProgID, a CLSID value that is not a GUID, an empty name and a path-like name.
    const char16_t* bad[] = {u"No.Such.Class", u"Broken.Class", u"", u"CLSID\\x"};
    for (const char16_t* progId : bad) {
        // Preset to a real class so the test sees the failure overwrite it with GUID_NULL.
        CLSID clsid = MakeGuid(kSampleClsid);
        EXPECT_EQ(CLSIDFromProgID(progId, &clsid), CO_E_CLASSSTRING);
        EXPECT_EQ(clsid, GUID_NULL);
    }
    // Null arguments give E_INVALIDARG rather than CO_E_CLASSSTRING.
    EXPECT_EQ(CLSIDFromProgID(nullptr, nullptr), E_INVALIDARG);
}

TEST_F(Creation, CreationErrors) {
    const CLSID unknown = MakeGuid("{00000000-1111-2222-3333-444444444444}");
    const CLSID missingFile = MakeGuid("{00000000-1111-2222-3333-555555555555}");
    const CLSID noExports = MakeGuid("{00000000-1111-2222-3333-666666666666}");
    const CLSID nullClassObject = MakeGuid("{00000000-1111-2222-3333-777777777777}");
    // Three classes registered by hand: one InprocServer32 path that does not exist and two test
    // modules named by build macros.
    SetClassesString("CLSID\\" + GuidToString(missingFile) + "\\InprocServer32", "/nonexistent/x.so");
    SetClassesString("CLSID\\" + GuidToString(noExports) + "\\InprocServer32", COM_TEST_NO_EXPORTS);
    SetClassesString("CLSID\\" + GuidToString(nullClassObject) + "\\InprocServer32", COM_TEST_NULL_CLASS_OBJECT);
    ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);

    // Each case pairs a class and context with the expected HRESULT and a fragment that must
    // appear in LastCreationError.
    struct {
        const char* name;
        CLSID clsid;
        DWORD context;
        HRESULT hr;
        const char* detail;  // part of LastCreationError()
    } cases[] = {
        {"not registered", unknown, CLSCTX_INPROC_SERVER, REGDB_E_CLASSNOTREG, "no in-process server"},
        {"module missing", missingFile, CLSCTX_INPROC_SERVER, CO_E_DLLNOTFOUND, "/nonexistent/x.so"},
        {"no DllGetClassObject", noExports, CLSCTX_INPROC_SERVER, CO_E_ERRORINDLL, "DllGetClassObject"},
        {"success without a class object", nullClassObject, CLSCTX_INPROC_SERVER, E_UNEXPECTED, "no class object"},
        {"only out of process asked", MakeGuid(kSampleClsid), CLSCTX_LOCAL_SERVER, REGDB_E_CLASSNOTREG, ""},
    };
    // An empty detail is found at position 0 in any string, so the last case checks only the
    // HRESULT and the empty object.
    for (auto& c : cases) {
        ComPtr<IDispatch> object;
        EXPECT_EQ(Create(c.clsid, object, c.context), c.hr) << c.name;
        // Every failure must leave the out pointer empty.
        EXPECT_FALSE(object) << c.name;
        EXPECT_NE(com::LastCreationError().find(c.detail), std::string::npos)
            << c.name << ": " << com::LastCreationError();
    }
    ComPtr<IClassFactory> none;
    // The sample class exists but does not answer IClassFactory.
    EXPECT_EQ(CoCreateInstance(MakeGuid(kSampleClsid), nullptr, CLSCTX_INPROC_SERVER,
                               IID_IClassFactory, none.put_void()),
              E_NOINTERFACE);
    // A null out pointer gives E_POINTER.
    EXPECT_EQ(CoCreateInstance(MakeGuid(kSampleClsid), nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               nullptr),
              E_POINTER);
}

// Known codes map to a symbolic name and a message; a code outside the table gets an empty name
// and a message built from its hex value.
TEST(HResultText, TableNamesAndTexts) {
    struct {
        HRESULT hr;
        const char* name;
        const char* text;
    } cases[] = {
        {REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG", "Class not registered"},
        {CO_E_CLASSSTRING, "CO_E_CLASSSTRING", "Invalid class string"},
        {DISP_E_UNKNOWNNAME, "DISP_E_UNKNOWNNAME", "Unknown name"},
        {DISP_E_TYPEMISMATCH, "DISP_E_TYPEMISMATCH", "Type mismatch"},
        {E_NOINTERFACE, "E_NOINTERFACE", "No such interface supported"},
        {static_cast<HRESULT>(0x80001234u), "", "Error 0x80001234"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(com::HResultName(c.hr), c.name);
        EXPECT_EQ(com::DescribeHResult(c.hr), c.text);
    }
    // HexHResult writes 0x and eight hexadecimal digits.
    EXPECT_EQ(com::HexHResult(E_FAIL), "0x80004005");
}

}  // namespace
