// The base of this folder's windows: a skinned page built from its template and window
// name, titled with its window name once made (so tests and other windows find it by
// title; an opener may give it another), layered unless told otherwise.
#pragma once

#include <string>

#include "uikit/list_base.h"

class CNamedPage : public CListBase {
public:
    CNamedPage(UINT templateId, const std::wstring& windowName, kvwin::Wnd* parent, bool layered = true);

protected:
    BOOL OnInitDialog() override;
};
