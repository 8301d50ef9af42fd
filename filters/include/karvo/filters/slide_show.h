// The slide show filter's class and property interface, as the player creates and feeds it.
#pragma once

#include "kvcom/unknown.h"

inline constexpr CLSID CLSID_SlideShowFilter = kvcom::GuidLiteral("BFAE61E6-60B6-4710-8138-109A9B3E1256");
inline constexpr IID IID_ISlideShowFilter = kvcom::GuidLiteral("6B207263-B9EC-4A50-9EEA-5F9AA14320D8");

// The file name of the plug-in module in the program folder.
inline constexpr const char* kSlideShowFilterModule = "SlideShowFilter.so";

// A photo: 640 x 480 pixels of 24 bits (B, G, R) in bottom-up rows, 921600 bytes.
inline constexpr int kSlidePhotoWidth = 640;
inline constexpr int kSlidePhotoHeight = 480;
inline constexpr int kSlidePhotoBytes = kSlidePhotoWidth * 3 * kSlidePhotoHeight;

// Every call returns S_OK, also when it ignores what it was given.
struct ISlideShowFilter : IUnknown {
    // Non-zero: photos change through the transitions; 0 (the default): each photo shows
    // unchanged for its four seconds.
    virtual HRESULT EnableTransitions(int on) = 0;
    // Kept; nothing reads it.
    virtual HRESULT SetSlideOption(int option) = 0;
    // Lends the photos (count pointers to kSlidePhotoBytes each); the caller keeps the
    // array and the pictures alive while the filter exists. Ignored unless photos is not
    // null and count is above 2.
    virtual HRESULT SetPhotos(int count, void** photos) = 0;

protected:
    ~ISlideShowFilter() = default;
};
