// The names the programs ask the skin for: pictures of the picture store and windows of the
// UI definition. Code names a picture or window through these lists, so a test can check
// that the shipped image list and definition hold every one. Later windows add theirs.
#pragma once

namespace uikit {

// Backgrounds.
inline constexpr const wchar_t* kPictureMainBackground = L"MainBKImage";
inline constexpr const wchar_t* kPicturePageBackground = L"Page\\BK";
inline constexpr const wchar_t* kPictureDialogBackground = L"Dialog\\BK";
// Buttons in their states, and a check box's two faces.
inline constexpr const wchar_t* kPictureButtonNormal = L"Button\\Normal";
inline constexpr const wchar_t* kPictureButtonOver = L"Button\\Over";
inline constexpr const wchar_t* kPictureButtonDown = L"Button\\Down";
inline constexpr const wchar_t* kPictureButtonDisabled = L"Button\\Disable";
inline constexpr const wchar_t* kPictureCheckBoxOff = L"CheckBox\\Off";
inline constexpr const wchar_t* kPictureCheckBoxOn = L"CheckBox\\On";
// An edit's frame, drawn in nine parts with 5-pixel corners.
inline constexpr const wchar_t* kPictureEditBackground = L"Edit\\ImageBK";
// A slider's channel (normal and while dragged or focused), fill and thumbs.
inline constexpr const wchar_t* kPictureSliderChannel = L"SliderBar";
inline constexpr const wchar_t* kPictureSliderChannelActive = L"SliderBar_Active";
inline constexpr const wchar_t* kPictureSliderFill = L"SliderBar_Fill";
inline constexpr const wchar_t* kPictureSliderThumb = L"PLAY_Thumb_NORMAL";
inline constexpr const wchar_t* kPictureSliderThumbActive = L"PLAY_Thumb_ACTIVED";
// Beat marks: four count-in lamps side by side, of which the left k quarters show for beat
// k (the lyric window's, and the small one of the recording preview and the score window).
inline constexpr const wchar_t* kPictureBigBeatBat = L"BigBeatBat";
inline constexpr const wchar_t* kPictureSmallBigBeatBat = L"SmallBigBeatBat";
// The voice key test's level bars, n + 1 of nine segments lit on bar n, and the avatar of
// the member's key rows in the key choice.
inline constexpr const wchar_t* kPictureKeyTestBars[] = {
    L"DingDiao\\PP0", L"DingDiao\\PP1", L"DingDiao\\PP2", L"DingDiao\\PP3", L"DingDiao\\PP4",
    L"DingDiao\\PP5", L"DingDiao\\PP6", L"DingDiao\\PP7", L"DingDiao\\PP8",
};
inline constexpr const wchar_t* kPictureKeyChoiceAvatar = L"DingDiao\\TouXiang10";

inline constexpr const wchar_t* kSkinPictureNames[] = {
    kPictureMainBackground, kPicturePageBackground,  kPictureDialogBackground,    kPictureButtonNormal,
    kPictureButtonOver,     kPictureButtonDown,      kPictureButtonDisabled,      kPictureCheckBoxOff,
    kPictureCheckBoxOn,     kPictureEditBackground,  kPictureSliderChannel,       kPictureSliderChannelActive,
    kPictureSliderFill,     kPictureSliderThumb,     kPictureSliderThumbActive,   kPictureBigBeatBat,
    kPictureSmallBigBeatBat, kPictureKeyTestBars[0], kPictureKeyTestBars[1],      kPictureKeyTestBars[2],
    kPictureKeyTestBars[3], kPictureKeyTestBars[4],  kPictureKeyTestBars[5],      kPictureKeyTestBars[6],
    kPictureKeyTestBars[7], kPictureKeyTestBars[8],  kPictureKeyChoiceAvatar,
};

// Windows of the UI definition.
inline constexpr const wchar_t* kWindowMainDialog = L"CKarvonaPlayerDlg";   // the frame pages centre on
inline constexpr const wchar_t* kWindowRecordMode = L"RECORD_MODE";         // VIDEO_SIZE, read at start
inline constexpr const wchar_t* kWindowKitGallery = L"KitGallery";          // the kit's sample window

inline constexpr const wchar_t* kSkinWindowNames[] = {kWindowMainDialog, kWindowRecordMode, kWindowKitGallery};

// The skin's files, relative to the program folder.
inline constexpr const wchar_t* kSkinPackageFile = L"KarvoSkin.kvsk";
inline constexpr const wchar_t* kImageListFile = L"Data\\UIXML\\ImageRes.xml";
inline constexpr const wchar_t* kUIDefinitionFile = L"Chs.xml";   // in the settings' UI folder
inline constexpr const wchar_t* kScreenModeFile = L"Data\\UIXML\\UIType.xml";

}  // namespace uikit
