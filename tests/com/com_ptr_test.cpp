/*
 * Checks ComPtr's reference counting and com::Object's module bookkeeping with Counting, a test
 * object whose count can be read back and whose destructions are counted. Each step moves a
 * reference between ComPtrs and then reads the exact count with Refs(). Module lock counts are
 * compared with the value read when the test starts, since that need not be zero.
 */
#include <gtest/gtest.h>

#include "platform/com/object.h"
#include "platform/com_services/com_ptr.h"

namespace {

using com::ComPtr;

// Counts references and destructions so each ComPtr operation can be checked to the unit.
struct Counting : com::Object<IDispatch> {
    // Shared by all tests, so each test resets it before counting.
    static inline int destroyed = 0;
    ~Counting() override { ++destroyed; }
    // AddRef then Release leaves the count unchanged, and Release's return value is the current
    // count.
    ULONG Refs() {
        AddRef();
        return Release();
    }
    HRESULT QueryInterface(REFIID iid, void** object) override {
        return com::QueryFrom(iid, object, {{IID_IDispatch, this}});
    }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
};

// The extra reference keeps the object alive after every ComPtr lets go; the test releases it
// last.
Counting* NewCounting() {
    Counting* c = new Counting;
    c->AddRef();  // the test's own reference
    return c;
}

TEST(ComPtr, CountsEveryReference) {
    Counting::destroyed = 0;
    Counting* raw = NewCounting();
    {
        ComPtr<IDispatch> a(raw);  // adds one
        EXPECT_EQ(raw->Refs(), 2u);
        ComPtr<IDispatch> b = a;  // copy adds one
        EXPECT_EQ(raw->Refs(), 3u);
        ComPtr<IDispatch> c = std::move(b);  // move adds none
        EXPECT_FALSE(b);
        EXPECT_EQ(raw->Refs(), 3u);
        c = a;  // self-same object: one released, one added
        EXPECT_EQ(raw->Refs(), 3u);
        // Self-assignment must leave the count at 3.
        c = c;
        EXPECT_EQ(raw->Refs(), 3u);
        c = nullptr;
        EXPECT_EQ(raw->Refs(), 2u);
        ComPtr<IDispatch> d(raw);
        c = std::move(d);  // move assignment hands the reference over
        EXPECT_FALSE(d);
        EXPECT_EQ(raw->Refs(), 3u);
        c = nullptr;
        EXPECT_EQ(raw->Refs(), 2u);

        ComPtr<IUnknown> unknown;
        // IUnknown is answered although QueryInterface lists only IDispatch; unknown's new
        // reference makes 3.
        ASSERT_EQ(a.As(IID_IUnknown, &unknown), S_OK);
        EXPECT_EQ(raw->Refs(), 3u);
        ComPtr<IClassFactory> none;
        // A refused interface leaves the target empty and adds nothing.
        EXPECT_EQ(a.As(IID_IClassFactory, &none), E_NOINTERFACE);
        EXPECT_FALSE(none);
    }
    // Leaving the scope releases a and unknown, back to the test's own reference, with nothing
    // destroyed.
    EXPECT_EQ(raw->Refs(), 1u);
    EXPECT_EQ(Counting::destroyed, 0);
    raw->Release();
    EXPECT_EQ(Counting::destroyed, 1);
}

TEST(ComPtr, OutParameterAttachAndDetach) {
    Counting::destroyed = 0;
    ComPtr<IDispatch> p;
    *&p = NewCounting();  // an out-parameter hands over its reference
    // p holds NewCounting's reference and q adds one: 2.
    ComPtr<IDispatch> q(p.get());
    EXPECT_EQ(static_cast<Counting*>(p.get())->Refs(), 2u);
    // put() releases the old reference before the callee writes the new one.
    IDispatch** slot = p.put();
    EXPECT_EQ(*slot, nullptr);
    EXPECT_EQ(static_cast<Counting*>(q.get())->Refs(), 1u);
    *slot = NewCounting();
    EXPECT_EQ(Counting::destroyed, 0);

    // Detach hands the pointer out without releasing, so the count stays at 1 and q is empty.
    IDispatch* detached = q.Detach();
    EXPECT_FALSE(q);
    EXPECT_EQ(static_cast<Counting*>(detached)->Refs(), 1u);
    q.Attach(detached);  // adopts without adding
    EXPECT_EQ(static_cast<Counting*>(q.get())->Refs(), 1u);
    q.Reset();
    p.Reset();
    // Resetting q destroys the first object, resetting p the one written through put().
    EXPECT_EQ(Counting::destroyed, 2);
}

TEST(Object, ModuleCountAndCreation) {
    const long before = com::ModuleLockCount().load();
    ComPtr<IDispatch> d;
    ASSERT_EQ(com::CreateObject<Counting>(IID_IDispatch, d.put_void()), S_OK);
    EXPECT_EQ(com::ModuleLockCount().load(), before + 1);
    EXPECT_EQ(com::CanUnloadNow(), S_FALSE);
    d.Reset();
    EXPECT_EQ(com::ModuleLockCount().load(), before);

    // A refused interface leaves nothing alive.
    Counting::destroyed = 0;
    ComPtr<IClassFactory> wrong;
    // The object was made and destroyed again when the interface was refused, leaving the module
    // count as before.
    EXPECT_EQ(com::CreateObject<Counting>(IID_IClassFactory, wrong.put_void()), E_NOINTERFACE);
    EXPECT_EQ(Counting::destroyed, 1);
    EXPECT_EQ(com::ModuleLockCount().load(), before);

    // The class factory: aggregation refused, LockServer counts, unknown class refused.
    const CLSID clsid = MakeGuid("{11111111-2222-3333-4444-555555555555}");
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(com::GetClassObject<Counting>(clsid, clsid, IID_IClassFactory, factory.put_void()), S_OK);
    EXPECT_EQ(com::ModuleLockCount().load(), before);  // a held factory does not count
    ComPtr<IUnknown> made;
    ComPtr<IDispatch> outer;
    *&outer = NewCounting();
    // A non-null outer unknown asks for aggregation, which is refused with made left empty.
    EXPECT_EQ(factory->CreateInstance(outer.get(), IID_IDispatch, made.put_void()), CLASS_E_NOAGGREGATION);
    EXPECT_FALSE(made);
    outer.Reset();
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, made.put_void()), S_OK);
    made.Reset();
    factory->LockServer(TRUE);
    EXPECT_EQ(com::CanUnloadNow(), S_FALSE);
    factory->LockServer(FALSE);
    // After unlocking, unloading is allowed only if nothing held the module when the test began.
    EXPECT_EQ(com::CanUnloadNow(), before == 0 ? S_OK : S_FALSE);
    ComPtr<IClassFactory> other;
    // Only GUID_NULL differs from the call that succeeded, and the class is refused.
    EXPECT_EQ(com::GetClassObject<Counting>(GUID_NULL, clsid, IID_IClassFactory, other.put_void()),
              CLASS_E_CLASSNOTAVAILABLE);
}

}  // namespace
