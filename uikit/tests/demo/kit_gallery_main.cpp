// The kit's sample window on a real display: the suite's own skin and definition, the
// main dialog's background and the gallery page with every kit control. For the screenshot
// test and for looking at the kit; no program uses it.
//   uikit_gallery_demo --skin FOLDER [--seconds N]
#include <QApplication>
#include <QTimer>

#include "karvo/testing/demo_options.h"
#include "karvo/text_codec.h"
#include "uikit/alpha_edit.h"
#include "uikit/bitmap_slider.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_accelerators.h"
#include "uikit/kit_context.h"
#include "uikit/list_base.h"
#include "uikit/skin_button.h"
#include "uikit/skin_names.h"

namespace {

constexpr UINT kGalleryTemplate = 9001;
constexpr int kEditId = 2001;
constexpr int kSliderId = 2002;

// The page has to be layered: on a page that is not, CBitmapSlider draws nothing.
class GalleryPage : public CListBase {
public:
    GalleryPage() : CListBase(kGalleryTemplate, uikit::kWindowKitGallery, nullptr) { m_layered = 1; }

protected:
    // The base class runs first, then the page attaches its own edit and slider objects to the two
    // template controls. Pictures come from the image store, so the skin must have been loaded
    // before this page is created.
    BOOL OnInitDialog() override {
        CListBase::OnInitDialog();
        SetAutoHide(0, m_idleTimeoutMs);
        CImageResManager* store = CImageResManager::GetInstance();
        m_edit.SubclassDlgItem(kEditId, this);
        m_edit.SetBackground(store->GetImage(uikit::kPictureEditBackground));
        m_edit.SetWindowText(L"月亮代表我的心");
        m_slider.SubclassDlgItem(kSliderId, this);
        m_slider.SetChannelImages(store->GetImage(uikit::kPictureSliderChannel),
                                  store->GetImage(uikit::kPictureSliderChannelActive));
        m_slider.m_fill = store->GetImage(uikit::kPictureSliderFill);
        m_slider.m_fillShown = true;
        m_slider.SetThumbImage(store->GetImage(uikit::kPictureSliderThumbActive), store->GetImage(uikit::kPictureSliderThumb));
        m_slider.m_marginTop = 11;
        m_slider.m_marginBottom = 11;
        m_slider.SetPos(65);
        // The template holds only the edit and the slider, so buttons 103 and 104 are looked up at
        // run time. GetDlgItem may give null or another kind of window; dynamic_cast turns both
        // into null and the step is skipped.
        if (auto* disabled = dynamic_cast<CxSkinButton*>(GetDlgItem(103))) disabled->EnableWindow(FALSE);
        if (auto* check = dynamic_cast<CxSkinButton*>(GetDlgItem(104))) {
            check->SetImage(store->GetImage(uikit::kPictureCheckBoxOn), CxSkinButton::kNormal);
        }
        // FALSE tells the dialog manager not to set the focus itself; main gives it to button 102
        // later.
        return FALSE;
    }

private:
    CAlphaEdit m_edit;
    CBitmapSlider m_slider;
};

// Has to run before gallery.Create, which finds the template by this id. The control ids must
// match those OnInitDialog subclasses.
void RegisterGalleryTemplate() {
    kvwin::DialogTemplate gallery;
    gallery.style = WS_POPUP;
    gallery.controls = {
        {L"Edit", kEditId, L"", WS_VISIBLE | WS_TABSTOP, 0, 0, 10, 10},
        {L"Static", kSliderId, L"", WS_VISIBLE | WS_TABSTOP | SS_NOTIFY, 0, 0, 10, 10},
    };
    kvwin::RegisterDialogTemplate(kGalleryTemplate, gallery);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Unusable options end the program with 2, while a skin or a definition that does not load
    // ends it with 1.
    const std::optional<DemoOptions> options = ParseDemoOptions(argc, argv, "uikit_gallery_demo");
    if (!options) return 2;
    uikit::SetApplicationFontName(L"微软雅黑");
    const std::wstring folder = karvo::Utf8ToWide(options->skin);
    if (CImageResManager::GetInstance()->Load(folder + L"/KarvoSkin.kvsk", folder + L"/Data/UIXML/ImageRes.xml") != 1) {
        return 1;
    }
    // The kit is handed only a pointer to this local. It is declared before both windows and
    // therefore destroyed after them, and the pointer is taken back before main returns.
    UIDefinitionTable definitions;
    if (LoadUIDefinitionFile(folder + L"/Data/UIXML/Chs.xml", definitions) != 1) return 1;
    uikit::SetUIDefinitionTable(&definitions);
    RegisterKitAccelerators();
    RegisterGalleryTemplate();

    // Template id 0: the window is built without a dialog template, from the definition alone.
    CKarvoFoundationDlg mainDialog(0, uikit::kWindowMainDialog, nullptr);
    mainDialog.Create();
    mainDialog.ShowWindow(SW_SHOW);
    uikit::GetKitHost().mainDialog = &mainDialog;
    GalleryPage gallery;
    gallery.Create(kGalleryTemplate, nullptr);
    gallery.ShowPage();
    // The focused button shows its over look.
    if (kvwin::Wnd* focused = gallery.GetDlgItem(102)) focused->SetFocus();

    // The timer counts in milliseconds, so 5 seconds become 5000. It can fire only once app.exec
    // runs the event loop, and quit is what makes exec return.
    QTimer::singleShot(options->seconds * 1000, &app, &QApplication::quit);
    const int result = app.exec();
    uikit::SetUIDefinitionTable(nullptr);
    return result;
}
