/*
 * Creates an IVolControl object through the caller's component manager, setting the out pointer to
 * null before creation is tried.
 */
#include "lobbykit/lobby_components.h"

namespace lobbykit {

HRESULT CreateVolControl(const COcxManager& components, IVolControl** object) {
    if (object == nullptr) return E_INVALIDARG;
    *object = nullptr;
    return components.CreateInstance(CLSID_VolControl, IID_IVolControl, reinterpret_cast<void**>(object));
}

}  // namespace lobbykit
