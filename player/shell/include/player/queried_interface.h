// A reference to another interface of a component object, asked for with QueryInterface
// and released when it goes: how the player reaches the volume object's boost switch.
#pragma once

#include "kvcom/unknown.h"

template <class Interface>
class QueriedInterface {
public:
    QueriedInterface(IUnknown* object, REFIID iid) {
        if (object == nullptr || FAILED(object->QueryInterface(iid, reinterpret_cast<void**>(&m_interface))))
            m_interface = nullptr;
    }
    ~QueriedInterface() {
        if (m_interface) m_interface->Release();
    }
    QueriedInterface(const QueriedInterface&) = delete;
    QueriedInterface& operator=(const QueriedInterface&) = delete;
    Interface* operator->() const { return m_interface; }
    Interface* Get() const { return m_interface; }
    explicit operator bool() const { return m_interface != nullptr; }

private:
    Interface* m_interface = nullptr;
};
