// The Cryptoki (PKCS#11 v2) types, constants and function types that the control, xmlsign and the
// test modules use: sessions, login, object search and signing, the library, slot and token
// information, and the module's function list (every entry point in the standard's order) for
// modules that export only C_GetFunctionList. Layouts and values are the standard's for this
// platform: CK_ULONG is the C "unsigned long", default alignment.
#pragma once

extern "C" {

// Mirrors the standard's base types. Every handle, flag set, class, type and return code is a
// CK_ULONG, so its width follows the platform's unsigned long.
typedef unsigned char CK_BYTE;
// Holds CK_TRUE or CK_FALSE, as defined further down.
typedef CK_BYTE CK_BBOOL;
typedef CK_BYTE CK_UTF8CHAR;
typedef unsigned long CK_ULONG;
typedef CK_ULONG CK_RV;
typedef CK_ULONG CK_FLAGS;
typedef CK_ULONG CK_SLOT_ID;
typedef CK_ULONG CK_SESSION_HANDLE;
typedef CK_ULONG CK_OBJECT_HANDLE;
typedef CK_ULONG CK_OBJECT_CLASS;
typedef CK_ULONG CK_ATTRIBUTE_TYPE;
typedef CK_ULONG CK_MECHANISM_TYPE;
typedef CK_ULONG CK_USER_TYPE;
typedef CK_ULONG CK_NOTIFICATION;
// Untyped pointers such as C_Initialize's arguments and the application value passed to a notify
// callback.
typedef void* CK_VOID_PTR;

// A callback a module may call for session events; C_OpenSession accepts a null one.
typedef CK_RV (*CK_NOTIFY)(CK_SESSION_HANDLE session, CK_NOTIFICATION event, CK_VOID_PTR application);

// Names one attribute for a search or a read. Under the standard, C_GetAttributeValue with a null
// pValue fills in only ulValueLen, and it sets ulValueLen to CK_UNAVAILABLE_INFORMATION for an
// attribute it cannot return.
struct CK_ATTRIBUTE {
    CK_ATTRIBUTE_TYPE type;
    CK_VOID_PTR pValue;
    CK_ULONG ulValueLen;
};

// The mechanism and its parameters for an init call. A mechanism that takes no parameters, such as
// CKM_SHA1_RSA_PKCS, gets a null pParameter and a length of 0.
struct CK_MECHANISM {
    CK_MECHANISM_TYPE mechanism;
    CK_VOID_PTR pParameter;
    CK_ULONG ulParameterLen;
};

// The first call into a module. Under the standard a second call without C_Finalize returns
// CKR_CRYPTOKI_ALREADY_INITIALIZED.
typedef CK_RV (*CK_C_Initialize)(CK_VOID_PTR initArgs);
typedef CK_RV (*CK_C_Finalize)(CK_VOID_PTR reserved);
// With a null slotList only *count is set. A second call with a buffer of that size gets the IDs,
// and a buffer that is too small gets CKR_BUFFER_TOO_SMALL.
typedef CK_RV (*CK_C_GetSlotList)(CK_BBOOL tokenPresent, CK_SLOT_ID* slotList, CK_ULONG* count);
// The standard requires CKF_SERIAL_SESSION in flags for every session; CKF_RW_SESSION is optional.
typedef CK_RV (*CK_C_OpenSession)(CK_SLOT_ID slot, CK_FLAGS flags, CK_VOID_PTR application,
                                  CK_NOTIFY notify, CK_SESSION_HANDLE* session);
typedef CK_RV (*CK_C_CloseSession)(CK_SESSION_HANDLE session);
// Logs the session's token in for userType, such as CKU_USER. Failures include CKR_PIN_INCORRECT
// and CKR_PIN_LOCKED.
typedef CK_RV (*CK_C_Login)(CK_SESSION_HANDLE session, CK_USER_TYPE userType, CK_UTF8CHAR* pin,
                            CK_ULONG pinLen);
typedef CK_RV (*CK_C_Logout)(CK_SESSION_HANDLE session);
// Starts a search for objects that match every attribute in templ. Under the standard,
// C_FindObjects is then called until it returns a count of 0, and C_FindObjectsFinal ends the
// search before the session can start another.
typedef CK_RV (*CK_C_FindObjectsInit)(CK_SESSION_HANDLE session, CK_ATTRIBUTE* templ, CK_ULONG count);
typedef CK_RV (*CK_C_FindObjects)(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE* objects,
                                  CK_ULONG maxCount, CK_ULONG* count);
typedef CK_RV (*CK_C_FindObjectsFinal)(CK_SESSION_HANDLE session);
// Binds the session to a key and a mechanism. C_Sign then consumes that operation.
typedef CK_RV (*CK_C_SignInit)(CK_SESSION_HANDLE session, CK_MECHANISM* mechanism, CK_OBJECT_HANDLE key);
// A null signature asks only for the length in *signatureLen. A buffer that is too small returns
// CKR_BUFFER_TOO_SMALL without ending the operation.
typedef CK_RV (*CK_C_Sign)(CK_SESSION_HANDLE session, CK_BYTE* data, CK_ULONG dataLen,
                           CK_BYTE* signature, CK_ULONG* signatureLen);
typedef CK_RV (*CK_C_GetAttributeValue)(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object,
                                        CK_ATTRIBUTE* templ, CK_ULONG count);

// The standard's two-byte version, which both the info structures and the function list carry.
struct CK_VERSION {
    CK_BYTE major;
    CK_BYTE minor;
};

// Filled in by C_GetInfo. Under the standard its text fields are padded with spaces and not
// NUL-terminated, so a reader must use the array length.
struct CK_INFO {
    CK_VERSION cryptokiVersion;
    CK_UTF8CHAR manufacturerID[32];
    CK_FLAGS flags;
    CK_UTF8CHAR libraryDescription[32];
    CK_VERSION libraryVersion;
};

// Filled in by C_GetSlotInfo; CKF_TOKEN_PRESENT in flags tells whether a token is inserted.
struct CK_SLOT_INFO {
    CK_UTF8CHAR slotDescription[64];
    CK_UTF8CHAR manufacturerID[32];
    CK_FLAGS flags;
    CK_VERSION hardwareVersion;
    CK_VERSION firmwareVersion;
};

// Filled in by C_GetTokenInfo. Its text fields are padded with spaces and not terminated. Under
// the standard, counters a token will not report hold CK_UNAVAILABLE_INFORMATION.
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
    // The token's clock as sixteen characters, meaningful only when the token reports having a
    // clock.
    CK_BYTE utcTime[16];
};

// Structures only the function list names; nothing here looks inside them.
struct CK_MECHANISM_INFO;
// Only pointers to these appear in the typedefs below, so incomplete types suffice.
struct CK_SESSION_INFO;
struct CK_FUNCTION_LIST;

typedef CK_RV (*CK_C_GetInfo)(CK_INFO* info);
// The one export some modules offer. The pointer it returns leads to every other entry point
// through CK_FUNCTION_LIST.
typedef CK_RV (*CK_C_GetFunctionList)(CK_FUNCTION_LIST** list);
typedef CK_RV (*CK_C_GetSlotInfo)(CK_SLOT_ID slot, CK_SLOT_INFO* info);
typedef CK_RV (*CK_C_GetTokenInfo)(CK_SLOT_ID slot, CK_TOKEN_INFO* info);
// Uses the same null-buffer length query as C_GetSlotList.
typedef CK_RV (*CK_C_GetMechanismList)(CK_SLOT_ID slot, CK_MECHANISM_TYPE* list, CK_ULONG* count);
typedef CK_RV (*CK_C_GetMechanismInfo)(CK_SLOT_ID slot, CK_MECHANISM_TYPE type, CK_MECHANISM_INFO* info);
typedef CK_RV (*CK_C_InitToken)(CK_SLOT_ID slot, CK_UTF8CHAR* pin, CK_ULONG pinLen, CK_UTF8CHAR* label);
typedef CK_RV (*CK_C_InitPIN)(CK_SESSION_HANDLE session, CK_UTF8CHAR* pin, CK_ULONG pinLen);
typedef CK_RV (*CK_C_SetPIN)(CK_SESSION_HANDLE session, CK_UTF8CHAR* oldPin, CK_ULONG oldLen, CK_UTF8CHAR* newPin,
                             CK_ULONG newLen);
typedef CK_RV (*CK_C_CloseAllSessions)(CK_SLOT_ID slot);
typedef CK_RV (*CK_C_GetSessionInfo)(CK_SESSION_HANDLE session, CK_SESSION_INFO* info);
typedef CK_RV (*CK_C_GetOperationState)(CK_SESSION_HANDLE session, CK_BYTE* state, CK_ULONG* stateLen);
typedef CK_RV (*CK_C_SetOperationState)(CK_SESSION_HANDLE session, CK_BYTE* state, CK_ULONG stateLen,
                                        CK_OBJECT_HANDLE encryptionKey, CK_OBJECT_HANDLE authenticationKey);
typedef CK_RV (*CK_C_CreateObject)(CK_SESSION_HANDLE session, CK_ATTRIBUTE* templ, CK_ULONG count,
                                   CK_OBJECT_HANDLE* object);
typedef CK_RV (*CK_C_CopyObject)(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, CK_ATTRIBUTE* templ,
                                 CK_ULONG count, CK_OBJECT_HANDLE* copy);
typedef CK_RV (*CK_C_DestroyObject)(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object);
typedef CK_RV (*CK_C_GetObjectSize)(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, CK_ULONG* size);
typedef CK_RV (*CK_C_SetAttributeValue)(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object,
                                        CK_ATTRIBUTE* templ, CK_ULONG count);
// The shapes that many operations share.
typedef CK_RV (*CK_C_OperationInit)(CK_SESSION_HANDLE session, CK_MECHANISM* mechanism, CK_OBJECT_HANDLE key);
// Shared by one-shot calls and by update calls that both consume and produce data, such as
// C_EncryptUpdate, which is why several list entries use this type.
typedef CK_RV (*CK_C_OneShot)(CK_SESSION_HANDLE session, CK_BYTE* in, CK_ULONG inLen, CK_BYTE* out,
                              CK_ULONG* outLen);
// Update calls that only take input, such as C_SignUpdate and C_DigestUpdate.
typedef CK_RV (*CK_C_Update)(CK_SESSION_HANDLE session, CK_BYTE* part, CK_ULONG partLen);
// Finishing calls that return output, using the same null-buffer length query.
typedef CK_RV (*CK_C_Final)(CK_SESSION_HANDLE session, CK_BYTE* out, CK_ULONG* outLen);
// Verification takes the signature as input, so its length is passed by value rather than through
// a pointer.
typedef CK_RV (*CK_C_VerifyOneShot)(CK_SESSION_HANDLE session, CK_BYTE* data, CK_ULONG dataLen,
                                    CK_BYTE* signature, CK_ULONG signatureLen);
typedef CK_RV (*CK_C_VerifyFinal)(CK_SESSION_HANDLE session, CK_BYTE* signature, CK_ULONG signatureLen);
typedef CK_RV (*CK_C_DigestInit)(CK_SESSION_HANDLE session, CK_MECHANISM* mechanism);
typedef CK_RV (*CK_C_DigestKey)(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE key);
typedef CK_RV (*CK_C_GenerateKey)(CK_SESSION_HANDLE session, CK_MECHANISM* mechanism, CK_ATTRIBUTE* templ,
                                  CK_ULONG count, CK_OBJECT_HANDLE* key);
typedef CK_RV (*CK_C_GenerateKeyPair)(CK_SESSION_HANDLE session, CK_MECHANISM* mechanism,
                                      CK_ATTRIBUTE* publicTempl, CK_ULONG publicCount, CK_ATTRIBUTE* privateTempl,
                                      CK_ULONG privateCount, CK_OBJECT_HANDLE* publicKey,
                                      CK_OBJECT_HANDLE* privateKey);
typedef CK_RV (*CK_C_WrapKey)(CK_SESSION_HANDLE session, CK_MECHANISM* mechanism, CK_OBJECT_HANDLE wrappingKey,
                              CK_OBJECT_HANDLE key, CK_BYTE* wrapped, CK_ULONG* wrappedLen);
typedef CK_RV (*CK_C_UnwrapKey)(CK_SESSION_HANDLE session, CK_MECHANISM* mechanism,
                                CK_OBJECT_HANDLE unwrappingKey, CK_BYTE* wrapped, CK_ULONG wrappedLen,
                                CK_ATTRIBUTE* templ, CK_ULONG count, CK_OBJECT_HANDLE* key);
typedef CK_RV (*CK_C_DeriveKey)(CK_SESSION_HANDLE session, CK_MECHANISM* mechanism, CK_OBJECT_HANDLE baseKey,
                                CK_ATTRIBUTE* templ, CK_ULONG count, CK_OBJECT_HANDLE* key);
typedef CK_RV (*CK_C_SeedRandom)(CK_SESSION_HANDLE session, CK_BYTE* seed, CK_ULONG seedLen);
typedef CK_RV (*CK_C_GenerateRandom)(CK_SESSION_HANDLE session, CK_BYTE* data, CK_ULONG dataLen);
typedef CK_RV (*CK_C_SessionOnly)(CK_SESSION_HANDLE session);  // C_GetFunctionStatus, C_CancelFunction
// Waits for a token insertion or removal on any slot and reports the slot in *slot.
typedef CK_RV (*CK_C_WaitForSlotEvent)(CK_FLAGS flags, CK_SLOT_ID* slot, CK_VOID_PTR reserved);

// What C_GetFunctionList hands out: the version, then all 68 entry points in the standard's order.
// A module may leave an entry it does not offer null.
struct CK_FUNCTION_LIST {
    // Comes first, before the 68 function pointers, so a caller can check it before trusting any
    // entry.
    CK_VERSION version;
    CK_C_Initialize C_Initialize;
    CK_C_Finalize C_Finalize;
    CK_C_GetInfo C_GetInfo;
    CK_C_GetFunctionList C_GetFunctionList;
    CK_C_GetSlotList C_GetSlotList;
    CK_C_GetSlotInfo C_GetSlotInfo;
    CK_C_GetTokenInfo C_GetTokenInfo;
    CK_C_GetMechanismList C_GetMechanismList;
    CK_C_GetMechanismInfo C_GetMechanismInfo;
    CK_C_InitToken C_InitToken;
    CK_C_InitPIN C_InitPIN;
    CK_C_SetPIN C_SetPIN;
    CK_C_OpenSession C_OpenSession;
    CK_C_CloseSession C_CloseSession;
    CK_C_CloseAllSessions C_CloseAllSessions;
    CK_C_GetSessionInfo C_GetSessionInfo;
    CK_C_GetOperationState C_GetOperationState;
    CK_C_SetOperationState C_SetOperationState;
    CK_C_Login C_Login;
    CK_C_Logout C_Logout;
    CK_C_CreateObject C_CreateObject;
    CK_C_CopyObject C_CopyObject;
    CK_C_DestroyObject C_DestroyObject;
    CK_C_GetObjectSize C_GetObjectSize;
    CK_C_GetAttributeValue C_GetAttributeValue;
    CK_C_SetAttributeValue C_SetAttributeValue;
    CK_C_FindObjectsInit C_FindObjectsInit;
    CK_C_FindObjects C_FindObjects;
    CK_C_FindObjectsFinal C_FindObjectsFinal;
    // Several entries share the CK_C_OperationInit, CK_C_OneShot and CK_C_Final shapes declared
    // above, so the types here are not one per function.
    CK_C_OperationInit C_EncryptInit;
    CK_C_OneShot C_Encrypt;
    CK_C_OneShot C_EncryptUpdate;
    CK_C_Final C_EncryptFinal;
    CK_C_OperationInit C_DecryptInit;
    CK_C_OneShot C_Decrypt;
    CK_C_OneShot C_DecryptUpdate;
    CK_C_Final C_DecryptFinal;
    CK_C_DigestInit C_DigestInit;
    CK_C_OneShot C_Digest;
    CK_C_Update C_DigestUpdate;
    CK_C_DigestKey C_DigestKey;
    CK_C_Final C_DigestFinal;
    CK_C_SignInit C_SignInit;
    CK_C_Sign C_Sign;
    CK_C_Update C_SignUpdate;
    CK_C_Final C_SignFinal;
    CK_C_OperationInit C_SignRecoverInit;
    CK_C_OneShot C_SignRecover;
    CK_C_OperationInit C_VerifyInit;
    CK_C_VerifyOneShot C_Verify;
    CK_C_Update C_VerifyUpdate;
    CK_C_VerifyFinal C_VerifyFinal;
    CK_C_OperationInit C_VerifyRecoverInit;
    CK_C_OneShot C_VerifyRecover;
    CK_C_OneShot C_DigestEncryptUpdate;
    CK_C_OneShot C_DecryptDigestUpdate;
    CK_C_OneShot C_SignEncryptUpdate;
    CK_C_OneShot C_DecryptVerifyUpdate;
    CK_C_GenerateKey C_GenerateKey;
    CK_C_GenerateKeyPair C_GenerateKeyPair;
    CK_C_WrapKey C_WrapKey;
    CK_C_UnwrapKey C_UnwrapKey;
    CK_C_DeriveKey C_DeriveKey;
    CK_C_SeedRandom C_SeedRandom;
    CK_C_GenerateRandom C_GenerateRandom;
    CK_C_SessionOnly C_GetFunctionStatus;
    CK_C_SessionOnly C_CancelFunction;
    CK_C_WaitForSlotEvent C_WaitForSlotEvent;
};

}  // extern "C"

// Booleans in templates such as a CKA_TOKEN or CKA_SIGN value are one CK_BBOOL byte, pointed to
// with a ulValueLen of 1.
inline constexpr CK_BBOOL CK_TRUE = 1;
inline constexpr CK_BBOOL CK_FALSE = 0;

// The standard's return codes for the cases callers of this header tell apart; any other nonzero
// value is some other failure.
inline constexpr CK_RV CKR_OK = 0x0;
inline constexpr CK_RV CKR_FUNCTION_NOT_SUPPORTED = 0x54;
inline constexpr CK_RV CKR_PIN_INCORRECT = 0xA0;
inline constexpr CK_RV CKR_PIN_LOCKED = 0xA4;
// Returned when an output buffer is shorter than needed; the needed length is written back to the
// length argument.
inline constexpr CK_RV CKR_BUFFER_TOO_SMALL = 0x150;
inline constexpr CK_RV CKR_USER_NOT_LOGGED_IN = 0x101;
inline constexpr CK_RV CKR_CRYPTOKI_ALREADY_INITIALIZED = 0x191;

// Session flags.
inline constexpr CK_FLAGS CKF_RW_SESSION = 0x2;
// Must be set in every C_OpenSession call.
inline constexpr CK_FLAGS CKF_SERIAL_SESSION = 0x4;

// Slot flags.
inline constexpr CK_FLAGS CKF_TOKEN_PRESENT = 0x1;
// Token flags.
inline constexpr CK_FLAGS CKF_LOGIN_REQUIRED = 0x4;
// Bits of CK_TOKEN_INFO.flags, tested with a bitwise AND; several can be set at once.
inline constexpr CK_FLAGS CKF_USER_PIN_INITIALIZED = 0x8;
inline constexpr CK_FLAGS CKF_TOKEN_INITIALIZED = 0x400;
inline constexpr CK_FLAGS CKF_USER_PIN_COUNT_LOW = 0x10000;
inline constexpr CK_FLAGS CKF_USER_PIN_FINAL_TRY = 0x20000;
inline constexpr CK_FLAGS CKF_USER_PIN_LOCKED = 0x40000;
inline constexpr CK_FLAGS CKF_USER_PIN_TO_BE_CHANGED = 0x80000;

// The userType for an ordinary login with C_Login.
inline constexpr CK_USER_TYPE CKU_USER = 1;

// Values of the CKA_CLASS attribute, used in a search template to find certificates, public keys
// or private keys.
inline constexpr CK_OBJECT_CLASS CKO_CERTIFICATE = 1;
inline constexpr CK_OBJECT_CLASS CKO_PUBLIC_KEY = 2;
inline constexpr CK_OBJECT_CLASS CKO_PRIVATE_KEY = 3;

// The CKA_KEY_TYPE value of an RSA key.
inline constexpr CK_ULONG CKK_RSA = 0x0;

// Attribute types for search templates and C_GetAttributeValue. CKA_MODULUS and
// CKA_PUBLIC_EXPONENT are big-endian byte strings under the standard.
inline constexpr CK_ATTRIBUTE_TYPE CKA_CLASS = 0x0;
inline constexpr CK_ATTRIBUTE_TYPE CKA_TOKEN = 0x1;
inline constexpr CK_ATTRIBUTE_TYPE CKA_VALUE = 0x11;
inline constexpr CK_ATTRIBUTE_TYPE CKA_KEY_TYPE = 0x100;
inline constexpr CK_ATTRIBUTE_TYPE CKA_ID = 0x102;
inline constexpr CK_ATTRIBUTE_TYPE CKA_SIGN = 0x108;
inline constexpr CK_ATTRIBUTE_TYPE CKA_MODULUS = 0x120;
inline constexpr CK_ATTRIBUTE_TYPE CKA_PUBLIC_EXPONENT = 0x122;
// Its value is an array of CK_MECHANISM_TYPE, so ulValueLen is a multiple of
// sizeof(CK_MECHANISM_TYPE).
inline constexpr CK_ATTRIBUTE_TYPE CKA_ALLOWED_MECHANISMS = 0x40000600;

// The module hashes the data with SHA-1 and then signs it with PKCS #1 v1.5, so C_Sign is given
// the data itself, not a digest.
inline constexpr CK_MECHANISM_TYPE CKM_SHA1_RSA_PKCS = 0x6;

// All bits set, the standard's marker for an unknown length or counter.
inline constexpr CK_ULONG CK_UNAVAILABLE_INFORMATION = ~0UL;

// The version, then 68 entry points, laid out without padding.
static_assert(sizeof(CK_FUNCTION_LIST) == 68 * sizeof(void*) + alignof(void*));
