// A skinned window's records built from its UI definition: the window record, buttons,
// placements of template controls, texts by RESID text, extra pictures by Name, and the
// buttons that answer digit keys. The dialogs hold one and rebuild it on request.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "uikit/ui_definition.h"
#include "uikit/ui_records.h"

struct UIWindowRecords {
    UIBackgroundDef background;   // kept across rebuilds; a BACKGROUND overwrites it
    std::vector<std::unique_ptr<UIButtonDef>> buttons;   // definition order
    std::vector<UIControlDef> controls;
    std::map<std::wstring, std::unique_ptr<UIStringDef>> strings;   // by RESID text
    std::map<std::wstring, std::unique_ptr<UIImageDef>> images;     // by Name
    std::vector<int> digitKeyButtons;   // RESIDs above 100 of buttons with RESPONSE_NUMKEY

    // Rebuilds from the window's elements: 0, with nothing changed, when there are none.
    // A BACKGROUND or BUTTON without attributes is ignored; a later STRING of a RESID text
    // replaces the earlier one; a later ImageEX of a Name is ignored. A window whose scaled
    // LEFT or TOP is -1 is centred on the main window's record when one is given.
    int Load(const UIDefinitionTable::Definition* elements, double scale, const UIBackgroundDef* mainRecord);

    // The first text (in RESID-text order) whose number is the id, or null.
    UIStringDef* FindString(int resId) const;
    UIStringDef* FindStringByKey(const std::wstring& key) const;
    UIImageDef* FindImage(const std::wstring& name) const;
    UIButtonDef* FindButton(int resId) const;
};
