/*
 * Keeps the per-module state of a COM server: its factory list, its object and lock counts, and
 * whether it initialised. ProcessAttach runs the app's InitInstance, and runs ExitInstance on
 * destruction only when initialisation succeeded. A module that failed to initialise gets refusals
 * from GetClassObject and UpdateRegistryAll. Factories add themselves to a linked list in the
 * state when constructed and remove themselves when destroyed. The state lock guards both of these
 * and every walk of the list. CreateInstance counts new objects into the state, and CanUnloadNow
 * reads those counts.
 */
#include "platform/framework/ole_module.h"

#include <cstdio>

#include "platform/com/object.h"
#include "platform/com_services/com_ptr.h"
#include "platform/loader/loader.h"

namespace framework {

std::string ModuleState::ModulePath() const { return loader::ModulePathOf(this); }

// Null when ModuleOf finds no module or ResourcesOf finds no table.
const ResourceTable* ModuleState::Resources() const {
    HMODULE module = loader::ModuleOf(this);
    if (module == nullptr) return nullptr;
    const ResourceTable* table = ResourcesOf(module);
    FreeLibrary(module);  // the module holds this state, so it stays loaded
    return table;
}

const char* ModuleState::LoadString(UINT id) const {
    const ResourceTable* table = Resources();
    return table ? FindString(*table, id) : nullptr;
}

// A module without an app counts as initialised. An exception from InitInstance counts as a
// failure, the same as a FALSE return.
ProcessAttach::ProcessAttach(ModuleState& state) : state_(state) {
    try {
        state_.initialised = state_.app == nullptr || state_.app->InitInstance() != FALSE;
    } catch (...) {
        state_.initialised = false;
    }
    if (!state_.initialised)
        std::fprintf(stderr, "chequesign framework: %s did not initialise; it serves no classes\n",
                     state_.ModulePath().c_str());
}

// ExitInstance runs only after an InitInstance that succeeded. Its exceptions are swallowed
// because a destructor must not throw.
ProcessAttach::~ProcessAttach() {
    if (!state_.initialised || state_.app == nullptr) return;
    try {
        state_.app->ExitInstance();
    } catch (...) {
    }
}

// The list is walked under the lock, and the first factory with the CLSID answers. Factories are
// added at the head, so the newest one is found first.
HRESULT GetClassObject(ModuleState& state, REFCLSID clsid, REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (!state.initialised) return CLASS_E_CLASSNOTAVAILABLE;
    std::lock_guard<std::mutex> guard(state.lock);
    for (COleObjectFactory* f = state.factories; f != nullptr; f = f->m_pNextFactory)
        if (f->GetClassID() == clsid) return f->QueryInterface(iid, object);
    return CLASS_E_CLASSNOTAVAILABLE;
}

// S_OK only when no object and no server lock remains.
HRESULT CanUnloadNow(ModuleState& state) {
    return state.objects.load() == 0 && state.locks.load() == 0 ? S_OK : S_FALSE;
}

// Returns false at the first factory that fails or throws, without visiting the factories after
// it.
bool UpdateRegistryAll(ModuleState& state, bool doRegister) {
    if (!state.initialised) return false;
    std::lock_guard<std::mutex> guard(state.lock);
    for (COleObjectFactory* f = state.factories; f != nullptr; f = f->m_pNextFactory) {
        try {
            if (!f->UpdateRegistry(doRegister ? TRUE : FALSE)) return false;
        } catch (...) {
            return false;
        }
    }
    return true;
}

}  // namespace framework

BOOL COleControlModule::InitInstance() { return TRUE; }
int COleControlModule::ExitInstance() { return 0; }

// Adds the factory at the head of the list, so the newest factory comes first.
COleObjectFactory::COleObjectFactory(framework::ModuleState& state, REFCLSID clsid,
                                     const CRuntimeClass* runtimeClass, const char* progId)
    : m_clsid(clsid), m_pRuntimeClass(runtimeClass), m_lpszProgID(progId), state_(state) {
    std::lock_guard<std::mutex> guard(state_.lock);
    m_pNextFactory = state_.factories;
    state_.factories = this;
}

COleObjectFactory::~COleObjectFactory() {
    std::lock_guard<std::mutex> guard(state_.lock);
    // Walking the links rather than the nodes lets the head be unlinked the same way as any other
    // node.
    for (COleObjectFactory** link = &state_.factories; *link != nullptr; link = &(*link)->m_pNextFactory) {
        if (*link == this) {
            *link = m_pNextFactory;
            break;
        }
    }
}

HRESULT COleObjectFactory::QueryInterface(REFIID iid, void** object) {
    return com::QueryFrom(iid, object, {{IID_IClassFactory, this}});
}

HRESULT COleObjectFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // Aggregation is refused before any object is made.
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    try {
        CObject* created = m_pRuntimeClass ? m_pRuntimeClass->CreateObject() : nullptr;
        // A runtime class that cannot create objects is reported as E_OUTOFMEMORY.
        if (created == nullptr) return E_OUTOFMEMORY;
        auto* target = dynamic_cast<CCmdTarget*>(created);
        IUnknown* unknown = target ? target->GetIUnknown() : nullptr;
        // An object with no COM face is deleted here, since no reference to it exists yet.
        if (unknown == nullptr) {
            delete created;
            return E_NOINTERFACE;
        }
        target->CountIn(state_);
        unknown->AddRef();  // held across the look-up; the object goes if iid is refused
        HRESULT hr = unknown->QueryInterface(iid, object);
        unknown->Release();
        return hr;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

// An unlock at zero is ignored, so the count never goes below zero.
HRESULT COleObjectFactory::LockServer(BOOL lock) {
    if (lock)
        ++state_.locks;
    else if (state_.locks.load() > 0)
        --state_.locks;
    return S_OK;
}
