// A plug-in module for the tests: one aggregatable counter class and one class that
// cannot be made.
#include "kvcom/class_factory.h"
#include "modules/test_interfaces.h"

namespace {

class Counter final : public ICounter, public kvcom::CUnknown {
public:
    Counter(IUnknown* outer, HRESULT*) : CUnknown(outer) {}
    KVCOM_DECLARE_IUNKNOWN

    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
        // The cast selects the ICounter base before the pointer becomes untyped. With two base
        // classes, the address of the other one would give callers the wrong slots.
        if (iid == IID_ICounter) return kvcom::GetInterface(static_cast<ICounter*>(this), object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }
    HRESULT Increment() override {
        ++m_value;
        return S_OK;
    }
    HRESULT GetValue(long* value) override {
        if (!value) return E_POINTER;
        *value = m_value;
        return S_OK;
    }

private:
    long m_value = 0;
};

class Refuser final : public kvcom::CUnknown {
public:
    // A constructor has no return value, so failure travels through hr. The base is already built
    // by then, and the creator sees 0x80070005.
    Refuser(IUnknown* outer, HRESULT* hr) : CUnknown(outer) { *hr = HRESULT_FROM_WIN32(5); }
};

const kvcom::ClassTemplate kClasses[] = {
    {L"Test Counter", CLSID_Counter, &kvcom::CreateObject<Counter>},
    {L"Test Refuser", CLSID_Refuser, &kvcom::CreateObject<Refuser>},
};

}  // namespace

KVCOM_EXPORT_MODULE(kClasses)
