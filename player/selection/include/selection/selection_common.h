// What the song selection pages share: their templates, messages and commands, the rows
// of a page, and the checks of the page headers the services send.
#pragma once

#include <string>

#include "kvwin/types.h"

class CListBase;
struct UIStringDef;

namespace kvgdi {
class Graphics;
}

namespace selection {

// The empty templates of the pages, registered once before the first page is made.
inline constexpr UINT kSongClassifyTemplate = 153;
inline constexpr UINT kSongListTemplate = 154;
inline constexpr UINT kSingerListTemplate = 155;
inline constexpr UINT kQueueListTemplate = 156;
inline constexpr UINT kPinyinTemplate = 157;
inline constexpr UINT kZishuTemplate = 158;
inline constexpr UINT kBihuaTemplate = 159;
UINT SelectionTemplate(UINT templateId);

// The pages' own messages.
inline constexpr UINT UM_PAGE_SHOW = 1124;
inline constexpr UINT UM_PAGE_ARRIVED = 1125;
inline constexpr UINT UM_SINGER_PAGE_ARRIVED = 1126;
inline constexpr UINT UM_KEYBOARD_INPUT = 5146;

// Accelerator commands the list pages answer.
inline constexpr UINT kCmdRecord = 32790;     // R
inline constexpr UINT kCmdInsert = 32796;     // S
inline constexpr UINT kCmdOrderG = 32797;     // G
inline constexpr UINT kCmdOrderL = 32804;     // L
inline constexpr UINT kCmdNextPage = 32803;   // Page Down
inline constexpr UINT kCmdPrevPage = 32799;   // Page Up

// Page buttons: the row holder, next, previous, back, main menu, close.
inline constexpr int kRowHolder = 300;
inline constexpr int kNextButton = 301;
inline constexpr int kPrevButton = 302;
inline constexpr int kBackButton = 303;
inline constexpr int kMainMenuButton = 304;
inline constexpr int kCloseButton = 305;

inline constexpr int kRowsPerPage = 12;
// The lists' font, in pixels of the application's family.
inline constexpr float kListFontPixels = 16.875f;
// The pages' loading and failure texts.
inline constexpr const wchar_t* kDownloadTip = L"DownLoadTip";
inline constexpr const wchar_t* kNoInformation = L"NoInformation";
inline constexpr int kMaxPageCount = 100000;
// The page number text of the list pages.
inline constexpr RECT kPageNumberRect{454, 256, 596, 284};

// A reply's page header is believed only inside these bounds: a page count of 1 to
// 100,000 and a page number of 1 to the count.
bool IsValidPageHeader(int page, int pageCount);

// The opaque colour of a text element (0xFF000000 when there is none).
unsigned StringColour(const UIStringDef* text);
// Shows or hides a text by its key and redraws its rectangle; nothing when it is missing.
void ShowKeyedString(CListBase& page, const wchar_t* key, bool shown);
// The title an opener gave a page (its window record's CONTENT), in white in the header.
void DrawPageTitle(kvgdi::Graphics* graphics, const CListBase& page, const RECT& rect = {40, 4, 760, 60}, int size = 30);
// The bottom buttons of the pages: back (303) closes the page, main menu (304) shows the
// main menu, close (305) closes every page of the page's stack. False for other ids.
bool PressBottomButton(CListBase& page, int id);
// Tells the main dialog its menu button may show again (a menu page went away).
void ShowMenuButtons();
// Makes the image the SRC of the page's picture element and redraws it when shown.
void SetTypePicture(CListBase& page, const wchar_t* element, const std::wstring& image);
// Whether drawing inside the rectangle can show through the graphics' clip: a slide's
// tick redraws the list alone and need not lay out the texts around it.
bool ClipMeets(kvgdi::Graphics* graphics, const RECT& rect);
// The page's shown texts that can show through the clip (a slide's tick redraws only the
// list, and laying out the texts around it would cost more than the tick's copy).
void DrawStringsInClip(kvgdi::Graphics* graphics, const CListBase& page);
// Inside the rectangle, its edges excluded.
bool StrictlyInside(const RECT& rect, POINT point);

}  // namespace selection
