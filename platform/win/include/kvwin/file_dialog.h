// The desktop's file dialog, to open (or save) one file. Shown by the GUI thread, modal to
// its owner.
#pragma once

#include <string>

#include "kvwin/types.h"

// OPENFILENAME flags the programs pass; the dialog keeps to an existing file when it
// opens and asks before it overwrites when it saves, whatever the flags say.
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

namespace kvwin {

class Wnd;

class FileDialog {
public:
    // The filter lists name and patterns in turn, each ending in '|':
    // "JPEG File (*.jpg,jpeg)|*.jpg;*.jpeg|PNG File (*.png)|*.png|".
    FileDialog(BOOL openFileDialog, const wchar_t* defaultExtension = nullptr, const wchar_t* fileName = nullptr,
               DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const wchar_t* filter = nullptr, Wnd* parent = nullptr);

    // IDOK when a file was chosen, else IDCANCEL.
    INT_PTR DoModal();
    // The chosen file's full path and its name alone.
    std::wstring GetPathName() const { return m_path; }
    std::wstring GetFileName() const;

private:
    bool m_open;
    std::wstring m_defaultExtension;
    std::wstring m_fileName;
    std::wstring m_filter;
    HWND m_owner;
    std::wstring m_path;
};

}  // namespace kvwin
