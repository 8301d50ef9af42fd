// CSaveNameDlg: asks the photo album maker's member for the album's name (at most eight
// characters), refusing an empty one, one that is no file name and one already taken.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "uikit/alpha_edit.h"
#include "uikit/list_base.h"

class CPictureRecordDlg;

class CSaveNameDlg : public CListBase {
public:
    static constexpr UINT IDD = 1083;
    static constexpr int kEditId = 5001;

    CSaveNameDlg(kvwin::Wnd* parent, CPictureRecordDlg& maker);

    // Runs the dialog for the maker: the name taken, or nothing when the member cancelled.
    static std::optional<std::wstring> AskAlbumName(CPictureRecordDlg& maker);

    const std::wstring& Name() const { return m_name; }
    CAlphaEdit& Edit() { return m_edit; }
    // The tip shown on a refused name (the main dialog's tip until set).
    void SetTip(std::function<void(const std::wstring&)> tip) { m_tip = std::move(tip); }

    void OnButtonClick(int id) override;
    BOOL PreTranslateMessage(MSG* message) override;

protected:
    void DoDataExchange(kvwin::DataExchange* exchange) override;
    BOOL OnInitDialog() override;

private:
    void Cancel();

    CAlphaEdit m_edit;
    std::wstring m_name;
    CPictureRecordDlg& m_maker;
    std::function<void(const std::wstring&)> m_tip;
};
