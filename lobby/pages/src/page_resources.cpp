/*
 * Builds dialog templates in code and registers them by id, together with the pictures that skin
 * the pages' buttons. Page constructors call RegisterPageResources() before their window is
 * created, and the first call does the whole work while later ones return at once. The control ids
 * written here are the ones the dialogs bind and switch on, so an id changed here has to change
 * there too.
 */
#include "lobby/page_resources.h"

#include "kvwin/combo_box.h"
#include "kvwin/control_codes.h"
#include "kvwin/dialog.h"
#include "kvwin/styles.h"
#include "lobbykit/skin_button_karvo.h"
#include "page_layout.h"

namespace lobby {
namespace {

// The settings page and the device pages share one set of controls: the sliders' and the
// meter's places and the three push buttons, which the pages skin and hide.
kvwin::DialogTemplate DevicePageTemplate() {
    kvwin::DialogTemplate page;
    page.width = kDevicePageWidth;
    page.height = kDevicePageHeight;
    // The first three boxes repeat numbers of page_layout.h: 182 by 23 is kSliderBox (488 - 306
    // and 148 - 125), and the third stands at 306 + 3 and 125 + 60, the monitor slider offsets.
    // The first two share one rectangle. No style here contains WS_VISIBLE, unlike on the personal
    // page.
    page.controls = {
        {L"Static", 1010, L"", SS_NOTIFY, 306, 125, 182, 23},
        {L"Static", 1011, L"", SS_NOTIFY, 306, 125, 182, 23},
        {L"Static", 1013, L"", SS_NOTIFY, 309, 185, 182, 23},
        {L"Static", 1042, L"", 0, 306, 165, 182, 12},
        {L"Button", 1006, L"MicIn", BS_PUSHBUTTON, 4, 83, 153, 30},
        {L"Button", 1007, L"MicOut", BS_PUSHBUTTON, 4, 113, 153, 30},
        {L"Button", 1008, L"Video", BS_PUSHBUTTON, 4, 143, 153, 30},
    };
    return page;
}

kvwin::DialogTemplate PersonalPageTemplate() {
    // CBS_DROPDOWNLIST allows no typing, so what the page reads from a list is one of its rows or
    // no choice at all.
    constexpr DWORD kList = WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST;
    kvwin::DialogTemplate page;
    page.width = kPersonalPageWidth;
    page.height = kPersonalPageHeight;
    // Value lists start at x 95 and their visibility lists at 318, on the same row. The place row
    // is the tightest: 95 + 80 leaves 3 pixels before 178, 178 + 70 leaves 3 before 251, and 251 +
    // 62 ends at 313, 5 pixels short of the visibility list. Widening one of them means moving its
    // neighbours.
    page.controls = {
        {L"Edit", 1052, L"", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 95, kRowNickname, 150, kRowHeight},
        {L"ComboBox", 1040, L"", kList, 95, kRowSex, 70, kRowHeight},
        {L"ComboBox", 1024, L"", kList, kVisibilityLeft, kRowSex, kVisibilityWidth, kRowHeight},
        {L"ComboBox", 1030, L"", kList, 95, kRowBirthday, 64, kRowHeight},
        {L"ComboBox", 1031, L"", kList, 163, kRowBirthday, 48, kRowHeight},
        {L"ComboBox", 1032, L"", kList, 215, kRowBirthday, 48, kRowHeight},
        {L"ComboBox", 1025, L"", kList, kVisibilityLeft, kRowBirthday, kVisibilityWidth, kRowHeight},
        {L"ComboBox", 1033, L"", kList, 95, kRowMarriage, 80, kRowHeight},
        {L"ComboBox", 1026, L"", kList, kVisibilityLeft, kRowMarriage, kVisibilityWidth, kRowHeight},
        {L"ComboBox", 1034, L"", kList, 95, kRowPlace, 80, kRowHeight},
        {L"ComboBox", 1035, L"", kList, 178, kRowPlace, 70, kRowHeight},
        {L"ComboBox", 1036, L"", kList, 251, kRowPlace, 62, kRowHeight},
        {L"ComboBox", 1027, L"", kList, kVisibilityLeft, kRowPlace, kVisibilityWidth, kRowHeight},
        {L"ComboBox", 1038, L"", kList, 95, kRowConstellation, 80, kRowHeight},
        {L"ComboBox", 1029, L"", kList, kVisibilityLeft, kRowConstellation, kVisibilityWidth, kRowHeight},
        {L"ComboBox", 1037, L"", kList, 95, kRowBlood, 64, kRowHeight},
        {L"ComboBox", 1028, L"", kList, kVisibilityLeft, kRowBlood, kVisibilityWidth, kRowHeight},
        {L"Button", 1018, L"保存", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 160, 545, 63, 24},
        {L"Button", 1006, L"", WS_VISIBLE | BS_PUSHBUTTON, 344, 1, 36, 22},
        {L"Button", 1039, L"编辑资料", WS_VISIBLE | BS_PUSHBUTTON, 70, 42, 112, 20},
        {L"Button", 1022, L"预览资料", WS_VISIBLE | BS_PUSHBUTTON, 220, 42, 112, 20},
    };
    return page;
}

void RegisterPictureResources() {
    // Maps each id to a picture name. Both tabs use the same three pictures under separate ids,
    // and the close button shows one picture for pressed and hovered.
    const struct {
        UINT id;
        const wchar_t* picture;
    } resources[] = {
        {IDB_PERSONAL_OK, L"Personal\\OK"},
        {IDB_PERSONAL_OK_DOWN, L"Personal\\OKDown"},
        {IDB_PERSONAL_OK_OVER, L"Personal\\OKOver"},
        {IDB_PERSONAL_CLOSE, L"Title\\Close"},
        {IDB_PERSONAL_CLOSE_DOWN, L"Title\\CloseOver"},
        {IDB_PERSONAL_CLOSE_OVER, L"Title\\CloseOver"},
        {IDB_PERSONAL_TAB1, L"Personal\\Tab"},
        {IDB_PERSONAL_TAB1_DOWN, L"Personal\\TabDown"},
        {IDB_PERSONAL_TAB1_OVER, L"Personal\\TabOver"},
        {IDB_PERSONAL_TAB2, L"Personal\\Tab"},
        {IDB_PERSONAL_TAB2_DOWN, L"Personal\\TabDown"},
        {IDB_PERSONAL_TAB2_OVER, L"Personal\\TabOver"},
        {IDB_SETTING_MIC_IN, L"speak_normal"},
        {IDB_SETTING_MIC_IN_DOWN, L"speak_Down"},
        {IDB_SETTING_MIC_OUT, L"Mic_normal"},
        {IDB_SETTING_MIC_OUT_DOWN, L"Mic_Down"},
        {IDB_SETTING_VIDEO, L"video_normal"},
        {IDB_SETTING_VIDEO_DOWN, L"video_down"},
    };
    for (const auto& resource : resources) lobbykit::RegisterBitmapResource(resource.id, resource.picture);
}

}  // namespace

void RegisterPageResources() {
    // The initializer of a function-local static runs once, even when several threads arrive
    // together, so each page constructor may call this freely.
    static const bool registered = [] {
        // Three ids get equal templates, each built afresh, so the pages can share control ids and
        // places.
        for (UINT id : {IDD_SETTING_PAGE, IDD_DEV_SELECT_AVAILABLE, IDD_DEV_SELECT_DISAVAILABLE}) {
            kvwin::RegisterDialogTemplate(id, DevicePageTemplate());
        }
        kvwin::RegisterDialogTemplate(IDD_PERSONAL_INFOR, PersonalPageTemplate());

        kvwin::DialogTemplate host;
        host.style = WS_CHILD;
        // The host is exactly as large as the preview box: 440 - 235 = 205 wide and 285 - 125 =
        // 160 high.
        host.width = kPreviewBox.right - kPreviewBox.left;
        host.height = kPreviewBox.bottom - kPreviewBox.top;
        kvwin::RegisterDialogTemplate(IDD_VIDEO_CAPTURE, host);

        // The signature window: a child of the main window that shows nothing but its edit.
        kvwin::DialogTemplate sign;
        sign.style = WS_CHILD;
        sign.width = 330;
        sign.height = 567;
        // 1022 is also the preview tab's button on the personal page. The two don't clash, because
        // a control id needs to be unique just among the children of one parent.
        sign.controls = {{L"Edit", 1022, L"", WS_TABSTOP | ES_AUTOHSCROLL, 140, 90, 130, 18}};
        kvwin::RegisterDialogTemplate(IDD_SIGN_DIALOG, sign);

        RegisterPictureResources();
        return true;
    }();
    (void)registered;
}

}  // namespace lobby
