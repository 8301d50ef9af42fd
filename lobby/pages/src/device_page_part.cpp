/*
 * Runs the controls a device page shares between its tabs: a drop-down list each for sound
 * outputs, sound inputs and cameras, a camera preview inside a host window, and the painted box
 * with the chosen device's name. A list's selected row is the choice itself, and the box text is
 * looked up there at each drawing. Lists and host are created hidden and can be missing when
 * creation fails, so the methods test the pointers before use. The preview draws into the host's
 * window, so it is dropped before the host goes.
 */
#include "device_page_part.h"

#include "kvgdi/graphics.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"
#include "lobby/page_resources.h"
#include "lobby/window_helpers.h"
#include "lobbykit/lobby_page.h"
#include "page_layout.h"
#include "uikit/image_res_manager.h"
#include "uikit/skin_button.h"

namespace lobby {
namespace {

constexpr kvgdi::ARGB kDeviceTextColor = 0xFE000000;
constexpr float kDeviceTextPixels = 11.0f;

struct TabPictures {
    int buttonId;
    const wchar_t* normal;
    const wchar_t* down;
};
// Each id must stay 100 plus the DeviceTab value, because SetTabImages compares the two: 102 - 100
// is 2, Microphone.
constexpr TabPictures kTabPictures[] = {
    {101, L"speak_normal", L"speak_Down"},
    {102, L"Mic_normal", L"Mic_Down"},
    {103, L"video_normal", L"video_down"},
};

// Splits the map into two parallel vectors in the map's order: {0: "A", 2: "B"} gives the rows
// "A", "B" and the indexes 0, 2. The indexes are appended, so the vector has to arrive empty for
// the positions to match.
std::vector<std::wstring> RowsOf(const DeviceMap& devices, std::vector<int>& indexes) {
    std::vector<std::wstring> rows;
    for (const auto& [index, name] : devices) {
        indexes.push_back(index);
        rows.push_back(name);
    }
    return rows;
}

}  // namespace

DevicePagePart::DevicePagePart(CLobbyPage& page)
    : m_page(page), m_textBrush(kvgdi::Color(kDeviceTextColor)) {
    m_font = detail::PixelFont(detail::ApplicationFamily(), kDeviceTextPixels);
    m_format.SetAlignment(kvgdi::StringAlignmentNear);
    m_format.SetLineAlignment(kvgdi::StringAlignmentNear);
    // One line only: with wrapping off, a name too long for its rectangle ends in an ellipsis.
    m_format.SetFormatFlags(kvgdi::StringFormatFlagsNoWrap);
    m_format.SetTrimming(kvgdi::StringTrimmingEllipsisCharacter);
    CImageResManager* store = CImageResManager::GetInstance();
    m_boxUp = store->GetImage(L"setting_DropList_up");
    m_boxOver = store->GetImage(L"setting_DropList_over");
}

DevicePagePart::~DevicePagePart() { DestroyAll(); }

// Returns null when the window can't be created, which leaves the member empty. The indexes must
// be at least as many as the rows. The selection is a device index, since rows are stored and
// later read by that number; a negative one selects nothing and puts the hover on row 0.
std::unique_ptr<CMyListDlg> DevicePagePart::MakeList(int ownerId, int selection, const std::vector<std::wstring>& rows,
                                                      const std::vector<int>& indexes) {
    auto list = std::make_unique<CMyListDlg>(L"CMyListDlg", &m_page);
    for (std::size_t i = 0; i < rows.size(); ++i) list->SetItemText(indexes[i], rows[i]);
    list->m_ownerId = ownerId;
    list->m_width = kDeviceListWidth;
    list->m_selectedRow = selection;
    list->m_hoveredRow = selection >= 0 ? selection : 0;
    if (!list->Create(IDD_MY_LIST, &m_page)) return nullptr;
    list->ShowWindow(SW_HIDE);
    return list;
}

void DevicePagePart::MakeSoundLists(const DeviceMap& outputs, int outputSelection, const DeviceMap& inputs,
                                    int inputSelection) {
    std::vector<int> outputIndexes;
    const std::vector<std::wstring> outputRows = RowsOf(outputs, outputIndexes);
    // The new list is complete before the assignment destroys the one it replaces.
    m_output = MakeList(kOutputListOwner, outputSelection, outputRows, outputIndexes);
    std::vector<int> inputIndexes;
    const std::vector<std::wstring> inputRows = RowsOf(inputs, inputIndexes);
    m_input = MakeList(kInputListOwner, inputSelection, inputRows, inputIndexes);
}

void DevicePagePart::MakeCameraList(int selection) {
    m_cameras.clear();
    EnumVideoCaptureDevices(m_cameras);
    std::vector<int> indexes;
    // A camera's index is its position in the enumeration, so names and rows share one numbering.
    for (std::size_t i = 0; i < m_cameras.size(); ++i) indexes.push_back(int(i));
    m_camera = MakeList(kCameraListOwner, selection, m_cameras, indexes);
}

bool DevicePagePart::RefillCameras(int selection) {
    m_cameras.clear();
    // With no camera the names stay empty, and DeviceText then answers kNoDeviceText without
    // asking the list.
    if (!EnumVideoCaptureDevices(m_cameras)) return false;
    if (m_camera) {
        m_camera->RemoveAll();
        for (std::size_t i = 0; i < m_cameras.size(); ++i) m_camera->SetItemText(int(i), m_cameras[i]);
        m_camera->m_selectedRow = selection;
        m_camera->m_hoveredRow = selection >= 0 ? selection : 0;
        // The height follows the new number of rows. The position 0, 0 doesn't matter, as
        // PlaceList sets it before the list is shown; FALSE leaves the painting to the next call.
        m_camera->MoveWindow(0, 0, m_camera->m_width, m_camera->ItemCount() * CMyListDlg::kRowHeight, FALSE);
        m_camera->RedrawRect(nullptr);
    }
    return true;
}

void DevicePagePart::MakeHost() {
    m_host = std::make_unique<CVideoCapture>(&m_page);
    if (!m_host->Create(m_host->TemplateId(), &m_page)) {
        // An empty pointer marks the failure, so StartPreview does nothing more than drop the old
        // preview.
        m_host.reset();
        return;
    }
    m_host->MoveWindow(kPreviewBox.left, kPreviewBox.top, kPreviewBox.right - kPreviewBox.left,
                       kPreviewBox.bottom - kPreviewBox.top);
    m_host->ShowWindow(SW_HIDE);
}

void DevicePagePart::HideLists() {
    for (CMyListDlg* list : {m_output.get(), m_input.get(), m_camera.get()}) {
        if (list != nullptr && list->GetSafeHwnd() != nullptr) list->ShowWindow(SW_HIDE);
    }
}

void DevicePagePart::PlaceList(CMyListDlg& list, bool show) {
    // A copy, because ClientToScreen overwrites it; the list is placed in screen coordinates.
    RECT box = kDeviceBox;
    m_page.ClientToScreen(&box);
    // SWP_NOSIZE makes the two zeros before it meaningless, and SWP_NOACTIVATE leaves the
    // activation where it is when the list opens.
    list.SetWindowPos(nullptr, box.left, box.bottom - kDeviceListOverlap, 0, 0,
                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void DevicePagePart::ToggleList(DeviceTab tab) {
    // For DeviceTab::None, or a list that was never made, this is null; no list matches it below,
    // so all of them close.
    CMyListDlg* wanted = tab == DeviceTab::Speaker      ? m_output.get()
                         : tab == DeviceTab::Microphone ? m_input.get()
                         : tab == DeviceTab::Camera     ? m_camera.get()
                                                        : nullptr;
    for (CMyListDlg* list : {m_output.get(), m_input.get(), m_camera.get()}) {
        if (list == nullptr || list->GetSafeHwnd() == nullptr) continue;
        if (list != wanted) {
            list->ShowWindow(SW_HIDE);
        } else {
            PlaceList(*list, !list->IsWindowVisible());
        }
    }
}

void DevicePagePart::StartPreview(int cameraIndex) {
    // Released first, so that two previews never exist at once; assigning the new one alone would
    // destroy the old one only after the new one was made.
    m_preview.reset();
    if (!m_host) return;
    m_preview = std::make_unique<CCaptureVideo>();
    m_preview->StartPreview(cameraIndex, m_host->GetSafeHwnd());
    m_host->ShowWindow(SW_SHOW);
}

void DevicePagePart::StopPreview() {
    m_preview.reset();
    if (m_host && m_host->GetSafeHwnd() != nullptr) m_host->ShowWindow(SW_HIDE);
}

void DevicePagePart::FollowPage() {
    // Either all three lists are placed or none. Placing also hides, so an open list closes when
    // the page moves.
    if (m_output && m_input && m_camera && m_output->GetSafeHwnd() != nullptr && m_input->GetSafeHwnd() != nullptr &&
        m_camera->GetSafeHwnd() != nullptr) {
        for (CMyListDlg* list : {m_output.get(), m_input.get(), m_camera.get()}) PlaceList(*list, false);
    }
    // The host is a child of the page: it moves with it and keeps its place over the box.
    if (m_host && m_host->GetSafeHwnd() != nullptr) {
        m_host->MoveWindow(kPreviewBox.left, kPreviewBox.top, kPreviewBox.right - kPreviewBox.left,
                           kPreviewBox.bottom - kPreviewBox.top);
    }
}

bool DevicePagePart::SetHover(POINT point) {
    const bool hover = detail::PointInRect(kDeviceBox, point);
    // Pointer moves that stay on the same side of the box's edge cost no repaint.
    if (hover == m_hover) return false;
    m_hover = hover;
    RECT box = kDeviceBox;
    m_page.RedrawRect(&box);
    return true;
}

void DevicePagePart::SetTabImages(DeviceTab tab) {
    CImageResManager* store = CImageResManager::GetInstance();
    for (const TabPictures& pictures : kTabPictures) {
        UIButtonDef* record = m_page.Records().FindButton(pictures.buttonId);
        if (record == nullptr || !record->button) continue;
        // For example 103 - 100 is 3, Camera. DeviceTab::None matches no button, so all three get
        // their normal picture.
        const bool shown = pictures.buttonId - 100 == int(tab);
        record->button->SetImage(store->GetImage(shown ? pictures.down : pictures.normal), 1);
    }
}

// The caller says whether the sound devices are known, while for cameras the kept names decide. A
// known device whose list is missing gives an empty text, not kNoDeviceText.
std::wstring DevicePagePart::DeviceText(DeviceTab tab, bool outputsKnown, bool inputsKnown) const {
    auto textOf = [](const CMyListDlg* list) { return list != nullptr ? list->GetItemText(list->m_selectedRow) : L""; };
    if (tab == DeviceTab::Speaker && outputsKnown) return textOf(m_output.get());
    if (tab == DeviceTab::Microphone && inputsKnown) return textOf(m_input.get());
    if (tab == DeviceTab::Camera && !m_cameras.empty()) return textOf(m_camera.get());
    return kNoDeviceText;
}

void DevicePagePart::DrawDeviceBox(kvgdi::Graphics& graphics, DeviceTab tab, bool outputsKnown, bool inputsKnown) {
    if (kvgdi::Bitmap* box = m_hover ? m_boxOver : m_boxUp) {
        graphics.DrawImage(box, kvgdi::Rect(kDeviceBox.left, kDeviceBox.top, kDeviceBox.right - kDeviceBox.left,
                                            kDeviceBox.bottom - kDeviceBox.top));
    }
    const std::wstring text = DeviceText(tab, outputsKnown, inputsKnown);
    graphics.DrawString(text.c_str(), -1, m_font.get(),
                        kvgdi::RectF(kvgdi::REAL(kDeviceTextRect.left), kvgdi::REAL(kDeviceTextRect.top),
                                     kvgdi::REAL(kDeviceTextRect.right - kDeviceTextRect.left),
                                     kvgdi::REAL(kDeviceTextRect.bottom - kDeviceTextRect.top)),
                        &m_format, &m_textBrush);
}

void DevicePagePart::DestroyAll() {
    // The order matters for the first two. Calling this again, as the destructor does, is
    // harmless: resetting an empty pointer does nothing.
    m_preview.reset();
    m_host.reset();
    m_output.reset();
    m_input.reset();
    m_camera.reset();
}

void DevicePagePart::PlaceTabPushButtons(CxSkinButtonKarvo& micIn, CxSkinButtonKarvo& micOut, CxSkinButtonKarvo& video) {
    // The entries hold references, so the loop works on the caller's buttons. Each is 30 high and
    // the tops are 30 apart (83, 113, 143), so they stack without a gap.
    const struct {
        CxSkinButtonKarvo& button;
        UINT normal;
        UINT down;
        int top;
    } pushButtons[] = {
        {micIn, IDB_SETTING_MIC_IN, IDB_SETTING_MIC_IN_DOWN, 83},
        {micOut, IDB_SETTING_MIC_OUT, IDB_SETTING_MIC_OUT_DOWN, 113},
        {video, IDB_SETTING_VIDEO, IDB_SETTING_VIDEO_DOWN, 143},
    };
    for (const auto& push : pushButtons) {
        push.button.SetWindowText(L"");
        push.button.SetSkin(push.normal, push.down, push.down);
        push.button.MoveWindow(4, push.top, 153, 30);
    }
}

}  // namespace lobby
