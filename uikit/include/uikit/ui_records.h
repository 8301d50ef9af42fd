// The records a skinned dialog builds from its window's UI elements: the window record
// (BACKGROUND), buttons (BUTTON), placements of template controls (OTHERCONTROL), drawn
// texts (STRING) and extra pictures (ImageEX). Every listed attribute is always read: an
// absent one reads as empty text or 0, not as the record's constructed value.
#pragma once

#include <memory>
#include <string>

#include "kvgdi/gdi_types.h"
#include "kvgdi/image.h"

struct UIElement;
class CxSkinButton;

namespace kvgdi {
class Graphics;
}
namespace kvwin {
class Wnd;
}

struct UIBackgroundDef {
    std::wstring imageName;   // IMAGEF: a picture of the skin store ...
    std::wstring fileName;    // ... or else this file in the skin picture folder
    std::wstring title;       // CONTENT
    int width = 0;
    int height = 0;
    int dialogTemplateId = 0;
    int left = 0;
    int top = 0;
    int splitX = -1;          // the stretched background's split column; -1: half the picture
    int splitY = -1;
    int stretch = 1;
    kvgdi::Bitmap* picture = nullptr;             // borrowed from the store, or ownedPicture
    std::unique_ptr<kvgdi::Bitmap> ownedPicture;  // a picture loaded from a file
};

struct UIButtonDef {
    UIButtonDef();
    ~UIButtonDef();   // destroys the button's window with the button
    UIButtonDef(UIButtonDef&& other) noexcept;
    UIButtonDef& operator=(UIButtonDef&& other) noexcept;

    // Makes the record's button in the dialog: its window (caption, id, rectangle), the
    // shared skin font, the kit's caption colours, its pictures from the picture store,
    // enabled by the record's flag, shown.
    static void Create(UIButtonDef& record, kvwin::Wnd& dialog);

    std::unique_ptr<CxSkinButton> button;   // made by Create
    int resId = 0;
    std::wstring normalImage;    // NORMAL_IMAGE_RESID
    std::wstring downImage;      // DOWN_IMAGE_RESID
    std::wstring overImage;      // OVER_IMAGE_RESID
    std::wstring disableImage;   // DISABLE_IMAGE_RESID
    int enabled = 1;             // no attribute sets it
    int left = 0;
    int top = 0;
    int right = 0;               // kept; the kit places by LEFT, TOP, WIDTH, HEIGHT
    int bottom = 0;
    int width = 0;
    int height = 0;
    RECT rect{};                 // left, top, left + width, top + height
    std::wstring caption;        // CONTENT
    int responseNumKey = 0;
    int is2Line = 0;
    int alpha = 255;
};

struct UIControlDef {
    int resId = 0;
    RECT rect{};
    std::wstring text;
};

struct UIStringDef {
    int resId = 1;
    std::wstring key;            // the RESID text
    std::wstring text;           // CONTENT, replaceable at run time
    RECT rect{};
    int fontSize = 13;           // pixels
    BYTE red = 250;
    BYTE green = 0;
    BYTE blue = 0;
    int shown = 1;
    int center = 0;
    int underline = 0;
    int bold = 0;
    std::wstring fontFamily;     // empty: the application's font

    // Draws the text when it is shown: opaque (the program's text alpha) in its colour and
    // font; centred with whole lines and a word ellipsis when the centre flag is set; at
    // the rectangle's top left point, unclipped, when the rectangle has no area.
    void Draw(kvgdi::Graphics* graphics) const;
};

struct UIImageDef {
    std::wstring name;   // Name
    std::wstring src;    // SRC: the picture in the skin store
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int shown = 1;       // pages switch it; not read from the file
};

// Readers, with the program's design scale. The background's centring on the main window
// is the dialog's (it needs the main window's record).
void ReadBackgroundDef(const UIElement& element, double scale, UIBackgroundDef& record);
UIButtonDef ReadButtonDef(const UIElement& element, double scale);
UIControlDef ReadControlDef(const UIElement& element, double scale);
UIStringDef ReadStringDef(const UIElement& element, double scale);
UIImageDef ReadImageDef(const UIElement& element, double scale);

// Centres a window record on the main window's record where its scaled LEFT or TOP is
// exactly -1. A window larger than the main window starts at its edge (0).
void CentreOnMainRecord(UIBackgroundDef& record, const UIBackgroundDef& mainRecord);
