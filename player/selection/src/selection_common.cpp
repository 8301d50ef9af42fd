/*
 * Holds the helpers that the song, singer and search pages share. SelectionTemplate makes their
 * dialog templates known on first use, IsValidPageHeader vets page numbers from replies, and
 * PressBottomButton carries out the back, main menu and close buttons. The drawing helpers test a
 * rectangle against the clip before they draw, while the record helpers change a picture or string
 * and then redraw just its area if the page has a window.
 */
#include "selection/selection_common.h"

#include "kvgdi/graphics.h"
#include "dialogs/menus.h"
#include "dialogs/multi_dlg_list.h"
#include "kvwin/dialog.h"
#include "kvwin/queue.h"
#include "player/karvona_player_dlg.h"
#include "player/main_dialog_messages.h"
#include "kvwin/styles.h"
#include "uikit/list_base.h"
#include "uikit/ui_records.h"

namespace selection {

// Page constructors wrap their template id in this call, so the templates exist before the base
// class receives the id.
UINT SelectionTemplate(UINT templateId) {
    static const bool registered = [] {
        for (UINT id : {kSongClassifyTemplate, kSongListTemplate, kSingerListTemplate, kQueueListTemplate,
                        kPinyinTemplate, kZishuTemplate, kBihuaTemplate}) {
            kvwin::DialogTemplate page;
            page.style = WS_POPUP;
            // The pinyin search's input: its place comes from the definition.
            if (id == kPinyinTemplate) page.controls.push_back({L"Edit", 5007, L"", WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 100, 24});
            kvwin::RegisterDialogTemplate(id, page);
        }
        return true;
    }();
    (void)registered;
    return templateId;
}

bool IsValidPageHeader(int page, int pageCount) {
    // A page count of 0 fails, so an empty result has no valid page; page 3 of 2 fails too.
    return pageCount >= 1 && pageCount <= kMaxPageCount && page >= 1 && page <= pageCount;
}

unsigned StringColour(const UIStringDef* text) {
    if (text == nullptr) return 0xFF000000u;
    // Opaque ARGB: red 255, green 128, blue 0 gives 0xFFFF8000. A missing string gives opaque
    // black.
    return 0xFF000000u | (unsigned(text->red) << 16) | (unsigned(text->green) << 8) | unsigned(text->blue);
}

void DrawPageTitle(kvgdi::Graphics* graphics, const CListBase& page, const RECT& rect, int size) {
    if (!ClipMeets(graphics, rect)) return;
    UIStringDef title;
    title.text = page.BackgroundRecord().title;
    title.rect = rect;
    title.fontSize = size;
    title.red = title.green = title.blue = 255;
    title.Draw(graphics);
}

bool PressBottomButton(CListBase& page, int id) {
    switch (id) {
    case kBackButton:
        page.ClosePage();   // deletes the page once the click's handler has returned
        return true;
    case kMainMenuButton:
        ShowMainMenu();
        return true;
    case kCloseButton:
        // The cast yields null for a page without a stack, and the click still counts as handled.
        if (auto* stack = dynamic_cast<MultiDlgList*>(page.GetPageStack())) stack->Clear();
        return true;
    default:
        return false;
    }
}

void ShowMenuButtons() {
    if (const HWND main = GetMainDialogWindow()) ::PostMessage(main, UM_SHOW_MENU_BUTTONS, SW_SHOW, 0);
}

void SetTypePicture(CListBase& page, const wchar_t* element, const std::wstring& image) {
    UIImageDef* picture = page.FindImage(element);
    if (picture == nullptr) return;
    picture->src = image;
    // Without a window the record alone changes; there is nothing to redraw yet.
    if (page.GetSafeHwnd() == nullptr) return;
    const RECT area{picture->left, picture->top, picture->left + picture->width, picture->top + picture->height};
    page.RedrawRect(&area);
}

bool ClipMeets(kvgdi::Graphics* graphics, const RECT& rect) {
    kvgdi::Rect clip;
    // When the clip cannot be read the answer is yes, so the caller draws too much rather than too
    // little.
    if (graphics->GetClipBounds(&clip) != kvgdi::Ok) return true;
    // The comparisons are strict: a clip ending at x 100 does not meet a rectangle starting at
    // 100.
    return clip.X < rect.right && clip.X + clip.Width > rect.left && clip.Y < rect.bottom && clip.Y + clip.Height > rect.top;
}

void DrawStringsInClip(kvgdi::Graphics* graphics, const CListBase& page) {
    for (const auto& [key, text] : const_cast<CListBase&>(page).Records().strings) {
        if (text->shown != 1) continue;
        // A string with an empty rectangle cannot be tested against the clip, so it is drawn
        // regardless.
        const bool hasArea = text->rect.right > text->rect.left && text->rect.bottom > text->rect.top;
        if (hasArea && !ClipMeets(graphics, text->rect)) continue;
        text->Draw(graphics);
    }
}

bool StrictlyInside(const RECT& rect, POINT point) {
    // Edges count as outside, so two neighbours sharing an edge never both claim a point.
    return point.x > rect.left && point.x < rect.right && point.y > rect.top && point.y < rect.bottom;
}

void ShowKeyedString(CListBase& page, const wchar_t* key, bool shown) {
    UIStringDef* text = page.Records().FindStringByKey(key);
    if (text == nullptr) return;
    text->shown = shown ? 1 : 0;
    if (page.GetSafeHwnd() != nullptr) page.RedrawRect(&text->rect);
}

}  // namespace selection
