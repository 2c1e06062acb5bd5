// The core of the scriptable Cryptoki module for tests: it plays a token with configurable slots,
// PIN, objects and return values, and logs every call it receives with its arguments. It hands out
// its entry points by name and through C_GetFunctionList. Compiled once and linked into each
// variant of the module, whose own small source says which entry points the token has
// (mock_cryptoki_variant.h) and whose version script, where it has one, which names it exports.
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/cryptoki.h"
#include "tests/fakes/mock_cryptoki_api.h"
#include "tests/fakes/mock_cryptoki_variant.h"

// Gives the script functions and entry points C linkage and default visibility; a variant's
// version script can still narrow what is exported.
#define MOCK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The only handle C_OpenSession hands out; 0x55 is 85, as it shows in the log's "session=85".
constexpr CK_SESSION_HANDLE kSession = 0x55;
// Found keys get consecutive handles from here, e.g. three keys give 0x100, 0x101 and 0x102;
// certificates count up from kFirstCert the same way.
constexpr CK_OBJECT_HANDLE kFirstKey = 0x100;
constexpr CK_OBJECT_HANDLE kFirstCert = 0x200;

// For each function name a queued value is consulted before a fixed one. slotCounts changes only
// what a size query of C_GetSlotList reports. The flags from initialised to signInit are the
// token's run-time state, which mock_p11_reset sets back along with the script.
struct State {
    std::map<std::string, std::deque<CK_RV>> queued;
    std::map<std::string, CK_RV> fixed;
    // Brace initialisation gives a list of one slot, id 11, not eleven slots.
    std::vector<CK_SLOT_ID> slots{11};
    std::deque<CK_ULONG> slotCounts;
    std::string pin = "1234";
    CK_ULONG keys = 1, certificates = 1;
    std::vector<unsigned char> certificate{0x30, 0x03, 0x02, 0x01, 0x05};
    bool reportedLengthSet = false;
    CK_ULONG reportedLength = 0;
    CK_ULONG signatureLength = 128;
    std::string log;
    bool initialised = false;
    bool loggedIn = false;
    bool sessionOpen = false;
    bool searching = false;
    CK_OBJECT_CLASS searchClass = 0;
    bool searchDone = false;
    bool signInit = false;
    CK_ULONG tokenFlags = CKF_TOKEN_INITIALIZED | CKF_LOGIN_REQUIRED | CKF_USER_PIN_INITIALIZED;
    std::string label = "mock token";
    std::vector<CK_ULONG> mechanisms{0x1, CKM_SHA1_RSA_PKCS};
    unsigned long functionListRequests = 0;
};

// Each entry point and script function holds this lock while it reads or changes g_state.
std::mutex g_mutex;
State g_state;

// Each byte becomes two lowercase hex digits, e.g. the PIN "1234" logs as 31323334; a null pointer
// logs "null" without being read.
std::string Hex(const void* data, CK_ULONG length) {
    if (data == nullptr) return "null";
    std::string out;
    char buf[3];
    for (CK_ULONG i = 0; i < length; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", static_cast<const unsigned char*>(data)[i]);
        out += buf;
    }
    return out;
}

// Callers must already hold g_mutex.
void Log(const std::string& line) { g_state.log += line + "\n"; }

// A scripted return value for this call, if any.
bool Scripted(const char* function, CK_RV* rv) {
    // A queued value is used up by one call even when it is 0; the fixed value is looked at only
    // while the queue is empty. Example: set_rv(f, 5) then push_rv(f, 0): the next call of f
    // behaves normally, later ones return 5.
    auto q = g_state.queued.find(function);
    if (q != g_state.queued.end() && !q->second.empty()) {
        *rv = q->second.front();
        q->second.pop_front();
        return *rv != CKR_OK;  // a queued 0 lets this call behave normally
    }
    auto f = g_state.fixed.find(function);
    if (f != g_state.fixed.end() && f->second != CKR_OK) {
        *rv = f->second;
        return true;
    }
    return false;
}

template <typename T>
std::string Ptr(T* p) {
    return p ? "ptr" : "null";
}

}  // namespace

// Opens the lock for the rest of the entry point and logs the call before checking the script, so
// scripted failures are logged too and return without touching the token's state.
#define MOCK_ENTER(name, args)                  \
    std::lock_guard<std::mutex> lock(g_mutex);  \
    Log(std::string(name) + "(" + (args) + ")"); \
    if (CK_RV scripted; Scripted(name, &scripted)) return scripted;

namespace {
// A host in another process cannot call the script functions; it sets these instead, read at the
// first C_Initialize: MOCK_P11_TOKEN_FLAGS (the token's flag word) and MOCK_P11_MECHANISMS (a
// comma-separated list of mechanism numbers).
void ScriptFromEnvironment() {
    // The flag survives mock_p11_reset, so the environment is applied once per loaded module;
    // after a reset the defaults stay.
    static bool read = false;
    if (std::exchange(read, true)) return;
    // strtoul with base 0 accepts decimal, a 0x-prefixed hex or a 0-prefixed octal flag word.
    if (const char* flags = std::getenv("MOCK_P11_TOKEN_FLAGS")) g_state.tokenFlags = std::strtoul(flags, nullptr, 0);
    if (const char* list = std::getenv("MOCK_P11_MECHANISMS")) {
        g_state.mechanisms.clear();
        // "1,0x6" gives 1 and 6. A part that does not start with a number stops parsing and keeps
        // what was read before; after a number followed by anything but a comma, the next strtoul
        // fails at that character.
        for (char* end = nullptr; *list != '\0'; list = *end == ',' ? end + 1 : end) {
            g_state.mechanisms.push_back(std::strtoul(list, &end, 0));
            if (end == list) break;
        }
    }
}
}  // namespace

MOCK_EXPORT void mock_p11_reset(void) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The whole state goes back to its defaults, the initialised flag and log included; the
    // function list and the environment flag are untouched.
    g_state = State{};
}
MOCK_EXPORT void mock_p11_set_rv(const char* function, unsigned long rv) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_state.fixed[function] = rv;
}
MOCK_EXPORT void mock_p11_push_rv(const char* function, unsigned long rv) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_state.queued[function].push_back(rv);
}
MOCK_EXPORT void mock_p11_set_slots(const unsigned long* ids, unsigned long count) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // C_GetSlotInfo, C_GetTokenInfo and C_GetMechanismList recognise only the ids in this list.
    g_state.slots.assign(ids, ids + count);
}
MOCK_EXPORT void mock_p11_push_slot_count(unsigned long count) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_state.slotCounts.push_back(count);
}
MOCK_EXPORT void mock_p11_set_pin(const char* pin) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_state.pin = pin;
}
MOCK_EXPORT void mock_p11_set_objects(unsigned long keys, unsigned long certificates) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_state.keys = keys;
    g_state.certificates = certificates;
}
MOCK_EXPORT void mock_p11_set_certificate(const unsigned char* der, unsigned long length) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_state.certificate.assign(der, der + length);
}
// Applies to every size query (pValue null) until the next reset; the copy itself still checks
// against and writes the certificate's real length.
MOCK_EXPORT void mock_p11_set_reported_cert_length(unsigned long length) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_state.reportedLengthSet = true;
    g_state.reportedLength = length;
}
MOCK_EXPORT void mock_p11_set_signature_length(unsigned long length) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_state.signatureLength = length;
}
MOCK_EXPORT void mock_p11_set_token_info(unsigned long flags, const char* label) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_state.tokenFlags = flags;
    g_state.label = label;
}
MOCK_EXPORT void mock_p11_set_mechanisms(const unsigned long* mechanisms, unsigned long count) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_state.mechanisms.assign(mechanisms, mechanisms + count);
}
MOCK_EXPORT unsigned long mock_p11_function_list_requests(void) {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_state.functionListRequests;
}
MOCK_EXPORT const char* mock_p11_log(void) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The pointer stays valid only until the next logged call, clear or reset changes the string.
    return g_state.log.c_str();
}
MOCK_EXPORT void mock_p11_clear_log(void) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_state.log.clear();
}

MOCK_EXPORT CK_RV C_Initialize(CK_VOID_PTR args) {
    MOCK_ENTER("C_Initialize", Ptr(args));
    // A scripted return leaves MOCK_ENTER before this, so the environment is read at the first
    // C_Initialize that is not scripted.
    ScriptFromEnvironment();
    if (g_state.initialised) return CKR_CRYPTOKI_ALREADY_INITIALIZED;
    g_state.initialised = true;
    return CKR_OK;
}

MOCK_EXPORT CK_RV C_Finalize(CK_VOID_PTR reserved) {
    MOCK_ENTER("C_Finalize", Ptr(reserved));
    // Clears login and session but leaves an open search or sign operation as it was.
    if (!g_state.initialised) return 0x190;  // CKR_CRYPTOKI_NOT_INITIALIZED
    g_state.initialised = false;
    g_state.loggedIn = false;
    g_state.sessionOpen = false;
    return CKR_OK;
}

MOCK_EXPORT CK_RV C_GetSlotList(CK_BBOOL present, CK_SLOT_ID* list, CK_ULONG* count) {
    MOCK_ENTER("C_GetSlotList", std::to_string(present) + "," + Ptr(list));
    CK_ULONG available = g_state.slots.size();
    // Only size queries take a pushed count, one each: with one real slot and a pushed 0, the
    // first size query reports 0 and the second 1.
    if (list == nullptr && !g_state.slotCounts.empty()) {
        available = g_state.slotCounts.front();
        g_state.slotCounts.pop_front();
    }
    if (list == nullptr) {
        *count = available;
        return CKR_OK;
    }
    // The fill is checked against the real slots, not a pushed count: with one real slot a buffer
    // of 3 gets one id and count 1, a buffer of 0 gets CKR_BUFFER_TOO_SMALL and count 1.
    if (*count < g_state.slots.size()) {
        *count = g_state.slots.size();
        return CKR_BUFFER_TOO_SMALL;
    }
    for (size_t i = 0; i < g_state.slots.size(); ++i) list[i] = g_state.slots[i];
    *count = g_state.slots.size();
    return CKR_OK;
}

MOCK_EXPORT CK_RV C_OpenSession(CK_SLOT_ID slot, CK_FLAGS flags, CK_VOID_PTR app, CK_NOTIFY notify,
                                CK_SESSION_HANDLE* session) {
    MOCK_ENTER("C_OpenSession", "slot=" + std::to_string(slot) + ",flags=" + std::to_string(flags) +
                                    ",app=" + Ptr(app) + ",notify=" + Ptr(notify));
    *session = kSession;
    g_state.sessionOpen = true;
    return CKR_OK;
}

MOCK_EXPORT CK_RV C_CloseSession(CK_SESSION_HANDLE session) {
    MOCK_ENTER("C_CloseSession", "session=" + std::to_string(session));
    if (session != kSession || !g_state.sessionOpen) return 0xB3;  // CKR_SESSION_HANDLE_INVALID
    g_state.sessionOpen = false;
    g_state.loggedIn = false;
    return CKR_OK;
}

MOCK_EXPORT CK_RV C_Login(CK_SESSION_HANDLE session, CK_USER_TYPE user, CK_UTF8CHAR* pin, CK_ULONG length) {
    MOCK_ENTER("C_Login", "session=" + std::to_string(session) + ",user=" + std::to_string(user) +
                              ",pin=" + Hex(pin, length) + ",len=" + std::to_string(length));
    // The PIN is compared byte for byte over the given length, so "12345" against "1234" fails.
    // The session and user type are not checked.
    if (std::string(pin, pin + length) != g_state.pin) return CKR_PIN_INCORRECT;
    g_state.loggedIn = true;
    return CKR_OK;
}

MOCK_EXPORT CK_RV C_Logout(CK_SESSION_HANDLE session) {
    MOCK_ENTER("C_Logout", "session=" + std::to_string(session));
    // Only the login flag matters; the session handle is logged but not checked.
    if (!g_state.loggedIn) return CKR_USER_NOT_LOGGED_IN;
    g_state.loggedIn = false;
    return CKR_OK;
}

MOCK_EXPORT CK_RV C_FindObjectsInit(CK_SESSION_HANDLE session, CK_ATTRIBUTE* templ, CK_ULONG count) {
    // The template is logged as type:length:hex for each attribute.
    std::string args = "session=" + std::to_string(session) + ",template=[";
    for (CK_ULONG i = 0; i < count; ++i)
        args += (i ? " " : "") + std::to_string(templ[i].type) + ":" + std::to_string(templ[i].ulValueLen) +
                ":" + Hex(templ[i].pValue, templ[i].ulValueLen);
    args += "],count=" + std::to_string(count);
    MOCK_ENTER("C_FindObjectsInit", args);
    if (g_state.searching) return 0x90;  // CKR_OPERATION_ACTIVE
    g_state.searching = true;
    g_state.searchDone = false;
    g_state.searchClass = 0;
    // Only a CKA_CLASS attribute of exactly CK_OBJECT_CLASS size sets the class; a template
    // without one finds neither keys nor certificates.
    for (CK_ULONG i = 0; i < count; ++i)
        if (templ[i].type == CKA_CLASS && templ[i].ulValueLen == sizeof(CK_OBJECT_CLASS))
            std::memcpy(&g_state.searchClass, templ[i].pValue, sizeof(CK_OBJECT_CLASS));
    return CKR_OK;
}

MOCK_EXPORT CK_RV C_FindObjects(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE* objects, CK_ULONG max,
                                CK_ULONG* count) {
    MOCK_ENTER("C_FindObjects", "session=" + std::to_string(session) + ",max=" + std::to_string(max));
    if (!g_state.searching) return 0x91;  // CKR_OPERATION_NOT_INITIALIZED
    CK_ULONG available = 0;
    CK_OBJECT_HANDLE first = 0;
    // Every search yields one batch: the first call returns min(available, max) handles and later
    // calls return none. Example: three keys, max 2: 0x100 and 0x101, then nothing.
    if (!g_state.searchDone) {
        if (g_state.searchClass == CKO_PRIVATE_KEY) available = g_state.keys, first = kFirstKey;
        if (g_state.searchClass == CKO_CERTIFICATE) available = g_state.certificates, first = kFirstCert;
    }
    CK_ULONG n = available < max ? available : max;
    for (CK_ULONG i = 0; i < n; ++i) objects[i] = first + i;
    *count = n;
    g_state.searchDone = true;
    return CKR_OK;
}

MOCK_EXPORT CK_RV C_FindObjectsFinal(CK_SESSION_HANDLE session) {
    // The search ends even when a failure is scripted, so a test sees whether it was closed.
    bool wasSearching;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        wasSearching = g_state.searching;
        g_state.searching = false;
    }
    // The block above has already let go of the lock it took; a scripted value returned here comes
    // after the search has ended.
    MOCK_ENTER("C_FindObjectsFinal", "session=" + std::to_string(session));
    return wasSearching ? CKR_OK : 0x91;
}

MOCK_EXPORT CK_RV C_SignInit(CK_SESSION_HANDLE session, CK_MECHANISM* mechanism, CK_OBJECT_HANDLE key) {
    MOCK_ENTER("C_SignInit", "session=" + std::to_string(session) + ",mechanism=" +
                                 std::to_string(mechanism->mechanism) + ",param=" + Ptr(mechanism->pParameter) +
                                 ":" + std::to_string(mechanism->ulParameterLen) + ",key=" + std::to_string(key));
    // Neither the mechanism, the key nor the login state is checked.
    g_state.signInit = true;
    return CKR_OK;
}

MOCK_EXPORT CK_RV C_Sign(CK_SESSION_HANDLE session, CK_BYTE* data, CK_ULONG length, CK_BYTE* signature,
                         CK_ULONG* signatureLength) {
    MOCK_ENTER("C_Sign", "session=" + std::to_string(session) + ",data=" + Hex(data, length) +
                             ",len=" + std::to_string(length) + ",buffer=" + Ptr(signature) +
                             ",siglen=" + std::to_string(*signatureLength));
    if (!g_state.signInit) return 0x91;
    // Any too-small length, including a size query with length 0, also ends the operation, so the
    // next C_Sign needs a new C_SignInit.
    if (*signatureLength < g_state.signatureLength) {
        *signatureLength = g_state.signatureLength;
        g_state.signInit = false;
        return CKR_BUFFER_TOO_SMALL;
    }
    // A recognisable signature: its bytes count up from the data's length.
    for (CK_ULONG i = 0; i < g_state.signatureLength; ++i) signature[i] = static_cast<CK_BYTE>(length + i);
    *signatureLength = g_state.signatureLength;
    g_state.signInit = false;
    return CKR_OK;
}

MOCK_EXPORT CK_RV C_GetAttributeValue(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, CK_ATTRIBUTE* templ,
                                      CK_ULONG count) {
    // Only the first attribute of the template is logged and served, whatever count says.
    MOCK_ENTER("C_GetAttributeValue", "session=" + std::to_string(session) + ",object=" + std::to_string(object) +
                                          ",type=" + std::to_string(templ[0].type) + ",value=" +
                                          Ptr(templ[0].pValue) + ",len=" + std::to_string(templ[0].ulValueLen) +
                                          ",count=" + std::to_string(count));
    CK_ULONG real = g_state.certificate.size();
    if (templ[0].pValue == nullptr) {
        // A reported length set by the script only changes this answer, not what the copy below
        // needs.
        templ[0].ulValueLen = g_state.reportedLengthSet ? g_state.reportedLength : real;
        return CKR_OK;
    }
    if (templ[0].ulValueLen < real) {
        // The check uses the real length: with a reported length of 3 and a 5-byte certificate, a
        // caller sizing its buffer by the report gets this failure.
        templ[0].ulValueLen = CK_UNAVAILABLE_INFORMATION;
        return CKR_BUFFER_TOO_SMALL;
    }
    std::memcpy(templ[0].pValue, g_state.certificate.data(), real);
    templ[0].ulValueLen = real;
    return CKR_OK;
}

namespace {

// A blank-padded Cryptoki text field.
template <size_t N>
void PutField(unsigned char (&field)[N], const std::string& text) {
    // Blank-filled and cut at the field's size, with no terminator: a 40-byte label keeps its
    // first 32 bytes in a 32-byte field.
    std::memset(field, ' ', N);
    std::memcpy(field, text.data(), text.size() < N ? text.size() : N);
}

bool KnownSlot(CK_SLOT_ID slot) {
    for (CK_SLOT_ID s : g_state.slots)
        if (s == slot) return true;
    return false;
}

}  // namespace

MOCK_EXPORT CK_RV C_GetInfo(CK_INFO* info) {
    MOCK_ENTER("C_GetInfo", "");
    // Unlike the slot and token queries, this one requires C_Initialize first.
    if (!g_state.initialised) return 0x190;
    *info = CK_INFO{};
    info->cryptokiVersion = {2, 40};
    PutField(info->manufacturerID, "chequesign tests");
    PutField(info->libraryDescription, "scriptable token");
    info->libraryVersion = {1, 2};
    return CKR_OK;
}

MOCK_EXPORT CK_RV C_GetSlotInfo(CK_SLOT_ID slot, CK_SLOT_INFO* info) {
    MOCK_ENTER("C_GetSlotInfo", "slot=" + std::to_string(slot));
    if (!KnownSlot(slot)) return 0x3;  // CKR_SLOT_ID_INVALID
    *info = CK_SLOT_INFO{};
    PutField(info->slotDescription, "mock reader " + std::to_string(slot));
    PutField(info->manufacturerID, "chequesign tests");
    // Each known slot reports a token present.
    info->flags = CKF_TOKEN_PRESENT;
    return CKR_OK;
}

MOCK_EXPORT CK_RV C_GetTokenInfo(CK_SLOT_ID slot, CK_TOKEN_INFO* info) {
    MOCK_ENTER("C_GetTokenInfo", "slot=" + std::to_string(slot));
    if (!KnownSlot(slot)) return 0x3;
    *info = CK_TOKEN_INFO{};
    PutField(info->label, g_state.label);
    PutField(info->manufacturerID, "chequesign tests");
    PutField(info->model, "mock");
    // The serial follows the slot id, e.g. "MOCK-11" for slot 11.
    PutField(info->serialNumber, "MOCK-" + std::to_string(slot));
    info->flags = g_state.tokenFlags;
    return CKR_OK;
}

MOCK_EXPORT CK_RV C_GetMechanismList(CK_SLOT_ID slot, CK_ULONG* list, CK_ULONG* count) {
    MOCK_ENTER("C_GetMechanismList", "slot=" + std::to_string(slot) + "," + Ptr(list));
    if (!KnownSlot(slot)) return 0x3;
    // A size query (list null) gets the count without any capacity check; a buffer that is too
    // small is told the count needed.
    if (list != nullptr && *count < g_state.mechanisms.size()) {
        *count = g_state.mechanisms.size();
        return CKR_BUFFER_TOO_SMALL;
    }
    if (list != nullptr) std::copy(g_state.mechanisms.begin(), g_state.mechanisms.end(), list);
    *count = g_state.mechanisms.size();
    return CKR_OK;
}

// Declared ahead so MakeFunctionList can store its address.
MOCK_EXPORT CK_RV C_GetFunctionList(CK_FUNCTION_LIST** list);

namespace {

// Every entry point this module has; the ones a token of this kind lacks stay null.
CK_FUNCTION_LIST MakeFunctionList() {
    // Value-initialised, so every member not assigned below stays null.
    CK_FUNCTION_LIST list{};
    list.version = {2, 40};
    list.C_Initialize = C_Initialize;
    list.C_Finalize = C_Finalize;
    list.C_GetInfo = C_GetInfo;
    list.C_GetFunctionList = C_GetFunctionList;
    list.C_GetSlotList = C_GetSlotList;
    list.C_GetSlotInfo = C_GetSlotInfo;
    list.C_GetTokenInfo = C_GetTokenInfo;
    list.C_GetMechanismList = C_GetMechanismList;
    list.C_OpenSession = C_OpenSession;
    list.C_CloseSession = C_CloseSession;
    list.C_Login = C_Login;
    // Whether the list has C_Logout is decided by the variant's own source through
    // kMockCryptokiVariant.
    if (kMockCryptokiVariant.logout) list.C_Logout = C_Logout;
    list.C_GetAttributeValue = C_GetAttributeValue;
    list.C_FindObjectsInit = C_FindObjectsInit;
    list.C_FindObjects = C_FindObjects;
    list.C_FindObjectsFinal = C_FindObjectsFinal;
    list.C_SignInit = C_SignInit;
    list.C_Sign = C_Sign;
    return list;
}

// Built once at static initialisation; each C_GetFunctionList hands out a pointer to this same
// table, which a reset does not change.
CK_FUNCTION_LIST g_functionList = MakeFunctionList();

}  // namespace

// Counted, not logged: the log holds the token's calls, the same whichever way they were found.
MOCK_EXPORT CK_RV C_GetFunctionList(CK_FUNCTION_LIST** list) {
    // Takes the lock directly instead of MOCK_ENTER: the request is counted even when a scripted
    // value is returned, and is never logged.
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_state.functionListRequests;
    if (CK_RV scripted; Scripted("C_GetFunctionList", &scripted)) return scripted;
    // A null out pointer is refused after being counted.
    if (list == nullptr) return 0x7;  // CKR_ARGUMENTS_BAD
    *list = &g_functionList;
    return CKR_OK;
}
