// A Cryptoki module whose every answer comes from the fuzz input: return values, counts,
// lengths, handles and the bytes it writes. It never writes past a buffer the caller gave, but
// it reports whatever counts and lengths the input says, as a broken or hostile module would.
// When the input runs out, every call fails with CKR_DEVICE_ERROR.
#include <cstdint>
#include <cstring>

#include "common/cryptoki.h"

#define FUZZ_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr CK_RV kDeviceError = 0x30;

const std::uint8_t* g_data = nullptr;
std::size_t g_left = 0;

bool Exhausted() { return g_left == 0; }

std::uint8_t Byte() {
    if (g_left == 0) return 0;
    --g_left;
    return *g_data++;
}

// Mostly success; otherwise a code a token gives, or one no token should.
CK_RV Rv() {
    static const CK_RV kCodes[] = {0x5,  0x30,        0x32,       0xA0,       0xA4,        0xE0,
                                   0x100, 0x101,      0x150,      0x191,      0x54,        0x80000000UL,
                                   0xFFFFFFFFUL, ~0UL, 0x7FFFFFFFUL, 0x1A0};
    const std::uint8_t b = Byte();
    return b < 160 ? 0 : kCodes[b % (sizeof kCodes / sizeof kCodes[0])];
}

// A count or length: small, unavailable, very large, or any 64 bits.
CK_ULONG Count() {
    const std::uint8_t mode = Byte();
    switch (mode % 8) {
        case 0: case 1: case 2: case 3: return mode >> 3;
        case 4: return CK_UNAVAILABLE_INFORMATION;
        case 5: return CK_ULONG{1} << (Byte() % 64);
        case 6: return (CK_ULONG{1} << (Byte() % 64)) - 1;
        default: {
            CK_ULONG v = 0;
            for (int i = 0; i < 8; ++i) v = (v << 8) | Byte();
            return v;
        }
    }
}

void Fill(void* buffer, CK_ULONG length) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    for (CK_ULONG i = 0; i < length; ++i) out[i] = Byte();
}

}  // namespace

// The answers for the next calls. The bytes must stay alive while the module is used.
FUZZ_EXPORT void fuzz_p11_feed(const std::uint8_t* data, std::size_t size) {
    g_data = data;
    g_left = size;
}

FUZZ_EXPORT CK_RV C_Initialize(CK_VOID_PTR) { return Exhausted() ? kDeviceError : Rv(); }
FUZZ_EXPORT CK_RV C_Finalize(CK_VOID_PTR) { return Exhausted() ? kDeviceError : Rv(); }

FUZZ_EXPORT CK_RV C_GetSlotList(CK_BBOOL, CK_SLOT_ID* slots, CK_ULONG* count) {
    if (Exhausted()) return kDeviceError;
    const CK_ULONG room = *count;
    const CK_ULONG reported = Count();
    if (slots != nullptr) {
        const CK_ULONG written = reported < room ? reported : room;
        for (CK_ULONG i = 0; i < written; ++i) slots[i] = Count();
    }
    *count = reported;
    return Rv();
}

FUZZ_EXPORT CK_RV C_OpenSession(CK_SLOT_ID, CK_FLAGS, CK_VOID_PTR, CK_NOTIFY, CK_SESSION_HANDLE* session) {
    if (Exhausted()) return kDeviceError;
    *session = Count();  // 0 included
    return Rv();
}

FUZZ_EXPORT CK_RV C_CloseSession(CK_SESSION_HANDLE) { return Exhausted() ? kDeviceError : Rv(); }
FUZZ_EXPORT CK_RV C_Login(CK_SESSION_HANDLE, CK_USER_TYPE, CK_UTF8CHAR* pin, CK_ULONG length) {
    if (Exhausted()) return kDeviceError;
    volatile CK_UTF8CHAR sum = 0;  // the PIN must be readable for its whole length
    for (CK_ULONG i = 0; i < length; ++i) sum = static_cast<CK_UTF8CHAR>(sum + pin[i]);
    return Rv();
}
FUZZ_EXPORT CK_RV C_Logout(CK_SESSION_HANDLE) { return Exhausted() ? kDeviceError : Rv(); }
FUZZ_EXPORT CK_RV C_FindObjectsInit(CK_SESSION_HANDLE, CK_ATTRIBUTE*, CK_ULONG) {
    return Exhausted() ? kDeviceError : Rv();
}

FUZZ_EXPORT CK_RV C_FindObjects(CK_SESSION_HANDLE, CK_OBJECT_HANDLE* objects, CK_ULONG room, CK_ULONG* found) {
    if (Exhausted()) return kDeviceError;
    const CK_ULONG reported = Count();
    const CK_ULONG written = reported < room ? reported : room;
    for (CK_ULONG i = 0; i < written; ++i) objects[i] = Count();
    *found = reported;
    return Rv();
}

FUZZ_EXPORT CK_RV C_FindObjectsFinal(CK_SESSION_HANDLE) { return Exhausted() ? kDeviceError : Rv(); }
FUZZ_EXPORT CK_RV C_SignInit(CK_SESSION_HANDLE, CK_MECHANISM*, CK_OBJECT_HANDLE) {
    return Exhausted() ? kDeviceError : Rv();
}

FUZZ_EXPORT CK_RV C_Sign(CK_SESSION_HANDLE, CK_BYTE*, CK_ULONG, CK_BYTE* signature, CK_ULONG* length) {
    if (Exhausted()) return kDeviceError;
    const CK_ULONG room = *length;
    const CK_ULONG reported = Count();
    if (signature != nullptr) Fill(signature, reported < room ? reported : room);
    *length = reported;
    return Rv();
}

FUZZ_EXPORT CK_RV C_GetAttributeValue(CK_SESSION_HANDLE, CK_OBJECT_HANDLE, CK_ATTRIBUTE* attributes,
                                      CK_ULONG count) {
    if (Exhausted()) return kDeviceError;
    for (CK_ULONG i = 0; i < count; ++i) {
        const CK_ULONG room = attributes[i].ulValueLen;
        const CK_ULONG reported = Count();
        if (attributes[i].pValue != nullptr) Fill(attributes[i].pValue, reported < room ? reported : room);
        attributes[i].ulValueLen = reported;
    }
    return Rv();
}
