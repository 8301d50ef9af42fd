// The lobby makes one component of its list: the volume object, asked for its volume
// interface. Its list is "Data\VolCtl_ocx.xml" of the program folder.
#pragma once

#include "karvo/components/vol_control.h"
#include "uikit/ocx_manager.h"

namespace lobbykit {

inline constexpr const wchar_t* kComponentListFile = L"\\Data\\VolCtl_ocx.xml";

// The volume object through the list's entry of its class: E_INVALIDARG when the list has
// none or its module does not load or has no class objects; *object is null on failure.
HRESULT CreateVolControl(const COcxManager& components, IVolControl** object);

}  // namespace lobbykit
