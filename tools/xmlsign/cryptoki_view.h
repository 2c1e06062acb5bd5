// The part of the Cryptoki (PKCS#11 v2) interface that xmlsign reads from a provider module:
// library, slot and token information, mechanisms, and certificate objects. Layouts and values are
// the standard's for this platform (CK_ULONG is the C "unsigned long", default alignment).
#pragma once

namespace p11 {

// The base byte type; CK_BBOOL and CK_UTF8CHAR share its one-byte size, which the struct layouts
// below depend on.
typedef unsigned char CK_BYTE;
typedef CK_BYTE CK_BBOOL;
typedef CK_BYTE CK_UTF8CHAR;
// CK_ULONG follows the platform's long, so every struct holding it changes with it: 8 bytes on
// LP64 and 4 on LLP64.
typedef unsigned long CK_ULONG;
typedef CK_ULONG CK_RV;
typedef CK_ULONG CK_FLAGS;
typedef CK_ULONG CK_SLOT_ID;
typedef CK_ULONG CK_SESSION_HANDLE;
typedef CK_ULONG CK_OBJECT_HANDLE;
typedef CK_ULONG CK_MECHANISM_TYPE;

// Two bytes, major then minor, with no padding between them.
struct CK_VERSION {
    CK_BYTE major;
    CK_BYTE minor;
};

// Text fields have a fixed length, are padded with blanks and are not NUL-terminated. On LP64 the
// flags start at offset 40 after 6 padding bytes, libraryVersion sits at 80, and the struct is 88
// bytes.
struct CK_INFO {
    CK_VERSION cryptokiVersion;
    CK_UTF8CHAR manufacturerID[32];
    CK_FLAGS flags;
    CK_UTF8CHAR libraryDescription[32];
    CK_VERSION libraryVersion;
};

// On LP64 the two text fields take 96 bytes, the flags sit at 96 and the versions at 104, for 112
// bytes in all.
struct CK_SLOT_INFO {
    CK_UTF8CHAR slotDescription[64];
    CK_UTF8CHAR manufacturerID[32];
    CK_FLAGS flags;
    CK_VERSION hardwareVersion;
    CK_VERSION firmwareVersion;
};

// On LP64 the four character arrays take 96 bytes, and the 11 CK_ULONG fields from flags on fill
// bytes 96 to 183. The versions sit at 184, utcTime at 188, and the struct is padded to 208 bytes.
struct CK_TOKEN_INFO {
    CK_UTF8CHAR label[32];
    CK_UTF8CHAR manufacturerID[32];
    CK_UTF8CHAR model[16];
    CK_BYTE serialNumber[16];
    CK_FLAGS flags;
    CK_ULONG ulMaxSessionCount;
    CK_ULONG ulSessionCount;
    CK_ULONG ulMaxRwSessionCount;
    CK_ULONG ulRwSessionCount;
    CK_ULONG ulMaxPinLen;
    CK_ULONG ulMinPinLen;
    CK_ULONG ulTotalPublicMemory;
    CK_ULONG ulFreePublicMemory;
    CK_ULONG ulTotalPrivateMemory;
    CK_ULONG ulFreePrivateMemory;
    CK_VERSION hardwareVersion;
    CK_VERSION firmwareVersion;
    CK_BYTE utcTime[16];
};

// A template element. For C_GetAttributeValue, a null pValue asks only for the length, which the
// module writes to ulValueLen.
struct CK_ATTRIBUTE {
    CK_ULONG type;
    void* pValue;
    CK_ULONG ulValueLen;
};

// Pointer types with the standard's prototypes; a module's export or list entry is cast to one of
// them before it is called.
typedef CK_RV (*C_Initialize_t)(void* initArgs);
typedef CK_RV (*C_Finalize_t)(void* reserved);
typedef CK_RV (*C_GetInfo_t)(CK_INFO* info);
// With slots null the module writes only the count; a second call with a buffer of that size gets
// the IDs.
typedef CK_RV (*C_GetSlotList_t)(CK_BBOOL tokenPresent, CK_SLOT_ID* slots, CK_ULONG* count);
typedef CK_RV (*C_GetSlotInfo_t)(CK_SLOT_ID slot, CK_SLOT_INFO* info);
typedef CK_RV (*C_GetTokenInfo_t)(CK_SLOT_ID slot, CK_TOKEN_INFO* info);
typedef CK_RV (*C_GetMechanismList_t)(CK_SLOT_ID slot, CK_MECHANISM_TYPE* list, CK_ULONG* count);
typedef CK_RV (*C_OpenSession_t)(CK_SLOT_ID slot, CK_FLAGS flags, void* application, void* notify,
                                 CK_SESSION_HANDLE* session);
typedef CK_RV (*C_CloseSession_t)(CK_SESSION_HANDLE session);
typedef CK_RV (*C_FindObjectsInit_t)(CK_SESSION_HANDLE session, CK_ATTRIBUTE* templ, CK_ULONG count);
// max bounds how many handles are written, and *count says how many were.
typedef CK_RV (*C_FindObjects_t)(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE* objects, CK_ULONG max,
                                 CK_ULONG* count);
typedef CK_RV (*C_FindObjectsFinal_t)(CK_SESSION_HANDLE session);
typedef CK_RV (*C_GetAttributeValue_t)(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, CK_ATTRIBUTE* templ,
                                       CK_ULONG count);

inline constexpr CK_BBOOL CK_TRUE = 1;
inline constexpr CK_BBOOL CK_FALSE = 0;

inline constexpr CK_RV CKR_OK = 0;
inline constexpr CK_ULONG CKA_CLASS = 0x0;
inline constexpr CK_ULONG CKA_VALUE = 0x11;
inline constexpr CK_ULONG CKO_CERTIFICATE = 1;
inline constexpr CK_MECHANISM_TYPE CKM_SHA1_RSA_PKCS = 0x6;
// The standard requires this flag in every C_OpenSession call.
inline constexpr CK_FLAGS CKF_SERIAL_SESSION = 0x4;

// Slot flags.
inline constexpr CK_FLAGS CKF_TOKEN_PRESENT = 0x1;
// Token flags.
inline constexpr CK_FLAGS CKF_LOGIN_REQUIRED = 0x4;
// Token flags are separate bits tested with "&". For example, 0x40C has LOGIN_REQUIRED,
// USER_PIN_INITIALIZED and TOKEN_INITIALIZED set.
inline constexpr CK_FLAGS CKF_USER_PIN_INITIALIZED = 0x8;
inline constexpr CK_FLAGS CKF_TOKEN_INITIALIZED = 0x400;
// The four user-PIN state bits are bits 16 to 19 of the token flags.
inline constexpr CK_FLAGS CKF_USER_PIN_COUNT_LOW = 0x10000;
inline constexpr CK_FLAGS CKF_USER_PIN_FINAL_TRY = 0x20000;
inline constexpr CK_FLAGS CKF_USER_PIN_LOCKED = 0x40000;
inline constexpr CK_FLAGS CKF_USER_PIN_TO_BE_CHANGED = 0x80000;

}  // namespace p11
