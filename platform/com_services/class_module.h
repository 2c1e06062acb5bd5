// The exports of a module that serves a class, each behind the boundary firewall: whatever
// making the class object, or making and writing the registration, throws becomes the failure
// result the export's contract names.
#pragma once

#include "platform/com/boundary.h"
#include "platform/com/object.h"
#include "platform/com_services/registration.h"

namespace com {

// The body of a module's DllGetClassObject: out of memory is E_OUTOFMEMORY, anything else
// thrown E_UNEXPECTED.
template <class Body>
HRESULT ClassObjectExport(Body body) noexcept {
    return Guarded(body, E_OUTOFMEMORY, E_UNEXPECTED);
}

// The body of a module's DllRegisterServer or DllUnregisterServer: anything thrown is
// SELFREG_E_CLASS.
template <class Body>
HRESULT RegistrationExport(Body body) noexcept {
    return Guarded(body, SELFREG_E_CLASS, SELFREG_E_CLASS);
}

// DllGetClassObject of a module serving T under clsid.
template <class T>
HRESULT ModuleClassObject(REFCLSID requested, REFCLSID clsid, REFIID iid, void** object) noexcept {
    return ClassObjectExport([&] { return GetClassObject<T>(requested, clsid, iid, object); });
}

// DllRegisterServer and DllUnregisterServer of a module whose registration make() gives.
template <class Make>
HRESULT RegisterModuleClass(Make make) noexcept {
    return RegistrationExport([&] { return RegisterClass(make()); });
}
template <class Make>
HRESULT UnregisterModuleClass(Make make) noexcept {
    return RegistrationExport([&] { return UnregisterClass(make()); });
}

}  // namespace com
