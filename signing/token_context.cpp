/*
 * Holds the one process-wide token context, and fetches the module's Cryptoki function list at
 * most once per load, keeping even a failed answer.
 */
#include "signing/token_context.h"

#include <utility>

namespace signing {

const CK_FUNCTION_LIST* TokenContext::FunctionList() {
    if (std::exchange(functionListAsked, true)) return functionList;
    auto getList = reinterpret_cast<CK_C_GetFunctionList>(GetProcAddress(moduleHandle, "C_GetFunctionList"));
    CK_FUNCTION_LIST* list = nullptr;
    if (getList != nullptr && getList(&list) == CKR_OK) functionList = list;
    return functionList;
}

TokenContext& Token() {
    static TokenContext context;
    return context;
}

}  // namespace signing
