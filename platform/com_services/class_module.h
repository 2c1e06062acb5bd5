// The exports of a module that serves a class, each behind the boundary firewall: whatever
// making the class object, or making and writing the registration, throws becomes the failure
// result the export's contract names.
#pragma once

#include "platform/com/boundary.h"
#include "platform/com/object.h"
#include "platform/com_services/registration.h"

namespace com {

// DllGetClassObject of a module serving T under clsid.
template <class T>
HRESULT ModuleClassObject(REFCLSID requested, REFCLSID clsid, REFIID iid, void** object) noexcept {
    return Guarded([&] { return GetClassObject<T>(requested, clsid, iid, object); }, E_OUTOFMEMORY, E_UNEXPECTED);
}

// DllRegisterServer and DllUnregisterServer of a module whose registration make() gives.
template <class Make>
HRESULT RegisterModuleClass(Make make) noexcept {
    return Guarded([&] { return RegisterClass(make()); }, SELFREG_E_CLASS, SELFREG_E_CLASS);
}
template <class Make>
HRESULT UnregisterModuleClass(Make make) noexcept {
    return Guarded([&] { return UnregisterClass(make()); }, SELFREG_E_CLASS, SELFREG_E_CLASS);
}

}  // namespace com
