/*
 * Finds Cryptoki functions in a provider module in two ways. Load loads the library and, when it
 * exports C_GetFunctionList, asks it once for its function list. Find then tries the exported
 * symbol first and falls back to the matching entry of that list. Only the names in kListEntries
 * can come from the list. Load must run before any lookup, and Find notes in usedList_ when a list
 * entry supplied a function.
 */
#include "tools/xmlsign/cryptoki_module.h"

#include <cstring>

namespace xmlsign {

namespace {

// The function-list entries of the functions doctor calls, by their standard names.
struct ListEntry {
    const char* name;
    // Reads this entry's member from a function list, cast to the generic FARPROC.
    FARPROC (*read)(const CK_FUNCTION_LIST& list);
};
// Stringizes the function name and reads the list member of the same name, so each name always
// matches its field.
#define XMLSIGN_LIST_ENTRY(fn) \
    ListEntry { #fn, [](const CK_FUNCTION_LIST& list) { return reinterpret_cast<FARPROC>(list.fn); } }
constexpr ListEntry kListEntries[] = {
    XMLSIGN_LIST_ENTRY(C_Initialize),       XMLSIGN_LIST_ENTRY(C_Finalize),
    XMLSIGN_LIST_ENTRY(C_GetInfo),          XMLSIGN_LIST_ENTRY(C_GetSlotList),
    XMLSIGN_LIST_ENTRY(C_GetSlotInfo),      XMLSIGN_LIST_ENTRY(C_GetTokenInfo),
    XMLSIGN_LIST_ENTRY(C_GetMechanismList), XMLSIGN_LIST_ENTRY(C_OpenSession),
    XMLSIGN_LIST_ENTRY(C_CloseSession),     XMLSIGN_LIST_ENTRY(C_Login),
    XMLSIGN_LIST_ENTRY(C_Logout),           XMLSIGN_LIST_ENTRY(C_GetAttributeValue),
    XMLSIGN_LIST_ENTRY(C_FindObjectsInit),  XMLSIGN_LIST_ENTRY(C_FindObjects),
    XMLSIGN_LIST_ENTRY(C_FindObjectsFinal), XMLSIGN_LIST_ENTRY(C_SignInit),
    XMLSIGN_LIST_ENTRY(C_Sign),
};
#undef XMLSIGN_LIST_ENTRY

}  // namespace

bool CryptokiModule::Load(const std::string& name, std::string* error) {
    handle_ = LoadLibraryA(name.c_str());
    // A load failure returns before the list is asked for, leaving list_ null.
    if (handle_ == nullptr) {
        *error = loader::LastError();
        return false;
    }
    // Asked for once, as the control does when a name is missing; a refusal means no list.
    auto getList = loader::Lookup<CK_C_GetFunctionList>(handle_, "C_GetFunctionList");
    CK_FUNCTION_LIST* list = nullptr;
    // A missing export or a non-OK return leaves list_ null, and Load still succeeds because
    // exported names may be enough.
    if (getList != nullptr && getList(&list) == CKR_OK) list_ = list;
    return true;
}

FARPROC CryptokiModule::Find(const char* name) const {
    // An exported symbol always wins over the list.
    if (FARPROC byName = GetProcAddress(handle_, name)) return byName;
    if (list_ == nullptr) return nullptr;
    for (const ListEntry& entry : kListEntries)
        if (std::strcmp(entry.name, name) == 0) {
            FARPROC fromList = entry.read(*list_);
            // usedList_ is mutable so that the const Find can record this; once true, it stays
            // true.
            usedList_ = usedList_ || fromList != nullptr;
            return fromList;
        }
    // A name outside kListEntries is never taken from the list.
    return nullptr;
}

}  // namespace xmlsign
