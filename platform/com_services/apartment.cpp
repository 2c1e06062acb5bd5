// The per-thread apartment count behind CoInitializeEx / CoUninitialize.
#include "platform/com_services/apartment.h"

#include "platform/com_services/creation.h"

namespace {

// One per thread: count is the number of unmatched initialisations, model the model chosen by the
// first.
struct Apartment {
    int count = 0;
    DWORD model = COINIT_APARTMENTTHREADED;
};
thread_local Apartment t_apartment;

// Only the apartment-threaded bit decides the model, so other flags do not cause
// RPC_E_CHANGED_MODE.
DWORD ModelOf(DWORD coInit) { return coInit & COINIT_APARTMENTTHREADED; }

}  // namespace

HRESULT CoInitializeEx(void*, DWORD coInit) {
    Apartment& a = t_apartment;
    if (a.count > 0) {
        if (a.model != ModelOf(coInit)) return RPC_E_CHANGED_MODE;
        ++a.count;
        return S_FALSE;
    }
    a.model = ModelOf(coInit);
    a.count = 1;
    return S_OK;
}

HRESULT CoInitialize(void* reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

void CoUninitialize() {
    // Extra uninitialise calls leave the count at zero.
    if (t_apartment.count > 0) --t_apartment.count;
}

namespace com {
bool ThreadInitialized() { return t_apartment.count > 0; }
}  // namespace com
