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
// The menus: their panel and items, and the menu button over the main dialog.
inline constexpr const wchar_t* kPictureMenuBackground = L"Menu\\BK";
inline constexpr const wchar_t* kPictureMenuHeader = L"Menu\\Header";
inline constexpr const wchar_t* kPictureMenuItemNormal = L"MenuItem\\Normal";
inline constexpr const wchar_t* kPictureMenuItemOver = L"MenuItem\\Over";
inline constexpr const wchar_t* kPictureMenuItemDown = L"MenuItem\\Down";
inline constexpr const wchar_t* kPictureMenuItemDisabled = L"MenuItem\\Disable";
inline constexpr const wchar_t* kPictureMenuButtonNormal = L"MenuShowCtl_Normal";
inline constexpr const wchar_t* kPictureMenuButtonHover = L"MenuShowCtl_Hover";
// The question asked when song data cannot be fetched, and the charge tip's check box.
inline constexpr const wchar_t* kPictureNetTip = L"DlgNet\\ImageTip";
inline constexpr const wchar_t* kPictureChargeBox = L"SelectYes_Frame";
inline constexpr const wchar_t* kPictureChargeMark = L"SelectYes";

// The score window, the score panel and the pitch curve: the grade pictures, the curve's
// backgrounds and end stars, the voice delay slider and the replay buttons.
inline constexpr const wchar_t* kPictureGradeSun = L"grading\\sun";
inline constexpr const wchar_t* kPictureGradeMoon = L"grading\\moon";
inline constexpr const wchar_t* kPictureCurveLiveBackground = L"grading\\gradeBk";
inline constexpr const wchar_t* kPictureCurveResultBackground = L"grading\\detailLinebk";
inline constexpr const wchar_t* kPictureCurvePitchStar = L"grading\\YellowStar";
inline constexpr const wchar_t* kPictureCurveVolumeStar = L"grading\\BlueStar";
inline constexpr const wchar_t* kPictureDelayChannel = L"CScoreWnd\\Silder\\CorrectNormal";
inline constexpr const wchar_t* kPictureDelayChannelHot = L"CScoreWnd\\Silder\\CorrectHot";
inline constexpr const wchar_t* kPictureDelayThumb = L"CScoreWnd\\Silder\\ThumbNormal";
inline constexpr const wchar_t* kPictureDelayThumbHot = L"CScoreWnd\\Silder\\ThumbHot";
// The key choice's selected row.
inline constexpr const wchar_t* kPictureSelectedRow = L"SongList\\SelectItem_BK";
// The tuning console: its bars (fill and background, hovered, normal and disabled), the
// volume column's icon, the step buttons, the room list's marks and the boost switch.
inline constexpr const wchar_t* kPictureRoomHover = L"RoomSelect";
inline constexpr const wchar_t* kPictureRoomSelected = L"triangle_second";
inline constexpr const wchar_t* kPictureSpeakerHot = L"speaker_select";
inline constexpr const wchar_t* kPictureSpeaker = L"speaker_over";
inline constexpr const wchar_t* kPictureStepAdd = L"ImageAdd_normal";
inline constexpr const wchar_t* kPictureStepAddHot = L"ImageAdd_sel";
inline constexpr const wchar_t* kPictureStepSub = L"ImageSub_normal";
inline constexpr const wchar_t* kPictureStepSubHot = L"ImageSub_sel";
inline constexpr const wchar_t* kPictureBoostOn = L"FatMic_ON_normal";
inline constexpr const wchar_t* kPictureBoostOnHot = L"FatMic_ON_over";
inline constexpr const wchar_t* kPictureBoostOff = L"FatMic_OFF_normal";
inline constexpr const wchar_t* kPictureBoostOffHot = L"FatMic_OFF_over";
// Bar pictures of the nine columns, by the column's number 1 to 9 (the ninth column's
// pictures are "9_..."): fill hovered, fill, background hovered, background.
inline constexpr const wchar_t* kPictureColumnBars[9][4] = {
    {L"1_over", L"1_up", L"1_BK_Sel", L"1_BK_Normal"}, {L"2_over", L"2_up", L"2_BK_Sel", L"2_BK_Normal"},
    {L"3_over", L"3_up", L"3_BK_Sel", L"3_BK_Normal"}, {L"4_over", L"4_up", L"4_BK_Sel", L"4_BK_Normal"},
    {L"5_over", L"5_up", L"5_BK_Sel", L"5_BK_Normal"}, {L"6_over", L"6_up", L"6_BK_Sel", L"6_BK_Normal"},
    {L"7_over", L"7_up", L"7_BK_Sel", L"7_BK_Normal"}, {L"8_over", L"8_up", L"8_BK_Sel", L"8_BK_Normal"},
    {L"9_over", L"9_up", L"9_BK_Sel", L"9_BK_Normal"},
};
// The echo columns' disabled fill and background.
inline constexpr const wchar_t* kPictureEchoDisabled[2] = {L"6_disable", L"6_BK_disable"};
inline constexpr const wchar_t* kPictureDepthDisabled[2] = {L"7_disable", L"7_BK_disable"};

inline constexpr const wchar_t* kSkinPictureNames[] = {
    kPictureMainBackground, kPicturePageBackground,  kPictureDialogBackground,    kPictureButtonNormal,
    kPictureButtonOver,     kPictureButtonDown,      kPictureButtonDisabled,      kPictureCheckBoxOff,
    kPictureCheckBoxOn,     kPictureEditBackground,  kPictureSliderChannel,       kPictureSliderChannelActive,
    kPictureSliderFill,     kPictureSliderThumb,     kPictureSliderThumbActive,   kPictureBigBeatBat,
    kPictureSmallBigBeatBat, kPictureKeyTestBars[0], kPictureKeyTestBars[1],      kPictureKeyTestBars[2],
    kPictureKeyTestBars[3], kPictureKeyTestBars[4],  kPictureKeyTestBars[5],      kPictureKeyTestBars[6],
    kPictureKeyTestBars[7], kPictureKeyTestBars[8],  kPictureKeyChoiceAvatar,     kPictureMenuBackground,
    kPictureMenuHeader,     kPictureMenuItemNormal,  kPictureMenuItemOver,        kPictureMenuItemDown,
    kPictureMenuItemDisabled, kPictureMenuButtonNormal, kPictureMenuButtonHover,  kPictureNetTip,
    kPictureChargeBox,      kPictureChargeMark,
    kPictureGradeSun, kPictureGradeMoon, kPictureCurveLiveBackground, kPictureCurveResultBackground,
    kPictureCurvePitchStar, kPictureCurveVolumeStar, kPictureDelayChannel, kPictureDelayChannelHot,
    kPictureDelayThumb, kPictureDelayThumbHot, kPictureSelectedRow, kPictureRoomHover, kPictureRoomSelected,
    kPictureSpeakerHot, kPictureSpeaker, kPictureStepAdd, kPictureStepAddHot, kPictureStepSub, kPictureStepSubHot,
    kPictureBoostOn, kPictureBoostOnHot, kPictureBoostOff, kPictureBoostOffHot,
    kPictureColumnBars[0][0], kPictureColumnBars[0][1], kPictureColumnBars[0][2], kPictureColumnBars[0][3],
    kPictureColumnBars[1][0], kPictureColumnBars[1][1], kPictureColumnBars[1][2], kPictureColumnBars[1][3],
    kPictureColumnBars[2][0], kPictureColumnBars[2][1], kPictureColumnBars[2][2], kPictureColumnBars[2][3],
    kPictureColumnBars[3][0], kPictureColumnBars[3][1], kPictureColumnBars[3][2], kPictureColumnBars[3][3],
    kPictureColumnBars[4][0], kPictureColumnBars[4][1], kPictureColumnBars[4][2], kPictureColumnBars[4][3],
    kPictureColumnBars[5][0], kPictureColumnBars[5][1], kPictureColumnBars[5][2], kPictureColumnBars[5][3],
    kPictureColumnBars[6][0], kPictureColumnBars[6][1], kPictureColumnBars[6][2], kPictureColumnBars[6][3],
    kPictureColumnBars[7][0], kPictureColumnBars[7][1], kPictureColumnBars[7][2], kPictureColumnBars[7][3],
    kPictureColumnBars[8][0], kPictureColumnBars[8][1], kPictureColumnBars[8][2], kPictureColumnBars[8][3],
    kPictureEchoDisabled[0], kPictureEchoDisabled[1], kPictureDepthDisabled[0], kPictureDepthDisabled[1],
};

// Windows of the UI definition.
inline constexpr const wchar_t* kWindowMainDialog = L"CKarvonaPlayerDlg";   // the frame pages centre on
inline constexpr const wchar_t* kWindowRecordMode = L"RECORD_MODE";         // VIDEO_SIZE, read at start
inline constexpr const wchar_t* kWindowKitGallery = L"KitGallery";          // the kit's sample window

// The menus, their panels and the player's small dialogs.
inline constexpr const wchar_t* kWindowMainMenu = L"MainMenu";
inline constexpr const wchar_t* kWindowSingMenu = L"CMenuSingCtrlDlgC";
inline constexpr const wchar_t* kWindowRecordingSingMenu = L"CMenuSingCtrlDlgD";
inline constexpr const wchar_t* kWindowAdvanced = L"CSeniorFun";
inline constexpr const wchar_t* kWindowAdvancedFromMenu = L"CSeniorFunB";
inline constexpr const wchar_t* kWindowMenuButton = L"CMenuCtlBtn";
inline constexpr const wchar_t* kWindowOkCancel = L"CDlgOkCancel";
inline constexpr const wchar_t* kWindowTip = L"CInfoDlg";
inline constexpr const wchar_t* kWindowNotice = L"CNextInfoDlg";
inline constexpr const wchar_t* kWindowBottomNotice = L"CNextKeyInfoDlg";
inline constexpr const wchar_t* kWindowSongChoice = L"CListRSSelectDlg";
inline constexpr const wchar_t* kWindowSongBookChoice = L"CListRSSelectDlgFavor";
inline constexpr const wchar_t* kWindowQueueChoice = L"CMOrderedSelectDlg";
inline constexpr const wchar_t* kWindowRingToneDone = L"CDlgWav2Mp3Over_RING";
inline constexpr const wchar_t* kWindowCategoryHelp1 = L"CMessageHelpDlg1";
inline constexpr const wchar_t* kWindowCategoryHelp2 = L"CMessageHelpDlg2";
inline constexpr const wchar_t* kWindowChargeTips = L"CChargeTips";
inline constexpr const wchar_t* kWindowRecharge = L"CRechargeDlg";
inline constexpr const wchar_t* kWindowRecordingCharge = L"CDeductionDlgOkCancel";

// The singing view's windows: the score window (whose score rows the panel reads too),
// the score panel, the tuning console, the voice key test and the key choice.
inline constexpr const wchar_t* kWindowScore = L"CScoreWnd";
inline constexpr const wchar_t* kWindowScorePanel = L"CScoreDetailWnd";
inline constexpr const wchar_t* kWindowTuningConsole = L"CTuningDlg";
inline constexpr const wchar_t* kWindowVoiceKeyTest = L"CDingDiaoDlg";
inline constexpr const wchar_t* kWindowKeyChoice = L"CDDChoice";

inline constexpr const wchar_t* kSkinWindowNames[] = {
    kWindowMainDialog,     kWindowRecordMode,        kWindowKitGallery,      kWindowMainMenu,
    kWindowSingMenu,       kWindowRecordingSingMenu, kWindowAdvanced,        kWindowAdvancedFromMenu,
    kWindowMenuButton,     kWindowOkCancel,          kWindowTip,             kWindowNotice,
    kWindowBottomNotice,   kWindowSongChoice,        kWindowSongBookChoice,  kWindowQueueChoice,
    kWindowRingToneDone,   kWindowCategoryHelp1,     kWindowCategoryHelp2,   kWindowChargeTips,
    kWindowRecharge,       kWindowRecordingCharge,   kWindowScore,           kWindowScorePanel,
    kWindowTuningConsole,  kWindowVoiceKeyTest,      kWindowKeyChoice,
};

// Text items (by their RESID text) and buttons the code reads of a window.
struct SkinItem {
    const wchar_t* window;
    const wchar_t* item;
};
inline constexpr SkinItem kSkinTextItems[] = {
    {kWindowOkCancel, L"5024"},        {kWindowTip, L"1024"},           {kWindowTip, L"5000"},
    {kWindowTip, L"5009"},             {kWindowTip, L"5010"},           {kWindowTip, L"5011"},
    {kWindowTip, L"5013"},             {kWindowNotice, L"1024"},        {kWindowBottomNotice, L"1024"},
    {kWindowSongChoice, L"TitleTxt"},  {kWindowSongBookChoice, L"TitleTxt"}, {kWindowQueueChoice, L"TitleTxt"},
    {kWindowChargeTips, L"5003"},      {kWindowChargeTips, L"5004"},    {kWindowChargeTips, L"5005"},
    {kWindowChargeTips, L"5006"},      {kWindowRecharge, L"5003"},      {kWindowRecharge, L"5004"},
    {kWindowRecharge, L"5005"},        {kWindowRecordingCharge, L"5024"}, {kWindowRecordingCharge, L"5025"},
    {kWindowScore, L"RectSilder"},     {kWindowScorePanel, L"RectCurvedLine"}, {kWindowKeyChoice, L"5000"},
    {kWindowVoiceKeyTest, L"5000"},    {kWindowVoiceKeyTest, L"5020"},  {kWindowVoiceKeyTest, L"5021"},
    {kWindowVoiceKeyTest, L"5030"},    {kWindowVoiceKeyTest, L"5031"},  {kWindowVoiceKeyTest, L"5042"},
    {kWindowVoiceKeyTest, L"5043"},    {kWindowVoiceKeyTest, L"5044"},
};

// The skin's files, relative to the program folder.
inline constexpr const wchar_t* kSkinPackageFile = L"KarvoSkin.kvsk";
inline constexpr const wchar_t* kImageListFile = L"Data\\UIXML\\ImageRes.xml";
inline constexpr const wchar_t* kUIDefinitionFile = L"Chs.xml";   // in the settings' UI folder
inline constexpr const wchar_t* kScreenModeFile = L"Data\\UIXML\\UIType.xml";

}  // namespace uikit
