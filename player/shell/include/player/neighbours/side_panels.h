// The menu button panel over the main dialog and the advanced functions panel. The side
// panels implement this class and the program's main installs it (neighbours.h); until
// then a stand-in makes neither.
#pragma once

#include <string>

#include "kvwin/types.h"

class CListBase;

namespace player {

inline constexpr UINT kMenuButtonsTemplate = 313;
inline constexpr UINT kSeniorFunTemplate = 296;

class SidePanels {
public:
    virtual ~SidePanels() = default;
    // Made, not created (the main dialog creates it with its template); null for none.
    virtual CListBase* NewMenuButtons() = 0;
    virtual CListBase* NewSeniorFun(const std::wstring& windowName) = 0;
};

}  // namespace player
