#include "kvwin/file_dialog.h"

#include <QFileDialog>
#include <QPointer>
#include <QStringList>

#include "bridge/qt_convert.h"
#include "core/gui_thread_call.h"
#include "core/message_pump.h"
#include "kvwin/messages.h"
#include "kvwin/qt_access.h"
#include "kvwin/wnd.h"

namespace {

using kvwin::detail::ToQString;

// "Name|*.a;*.b|" pairs as Qt's "Name (*.a *.b)" filters; Qt reads the patterns from the
// last parentheses, so a name that has its own keeps them.
QStringList QtFilters(const std::wstring& filter) {
    const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) continue;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << parts[i] + QStringLiteral(" (") + patterns.simplified() + QLatin1Char(')');
    }
    return filters;
}

}  // namespace

namespace kvwin {

FileDialog::FileDialog(BOOL openFileDialog, const wchar_t* defaultExtension, const wchar_t* fileName, DWORD /*flags*/,
                       const wchar_t* filter, Wnd* parent)
    : m_open(openFileDialog != FALSE),
      m_defaultExtension(defaultExtension ? defaultExtension : L""),
      m_fileName(fileName ? fileName : L""),
      m_filter(filter ? filter : L""),
      m_owner(parent ? parent->GetSafeHwnd() : nullptr) {}

INT_PTR FileDialog::DoModal() {
    auto run = [this] {
        const HWND owner = m_owner ? detail::TopLevelWindow(m_owner) : nullptr;
        // On the heap: the owner may be destroyed while the dialog is open (a close handled
        // in the dialog's loop), and its widget then deletes the dialog with its children.
        QPointer<QFileDialog> dialog = new QFileDialog(WidgetOf(owner));
        dialog->setWindowModality(Qt::WindowModal);
        dialog->setAcceptMode(m_open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        dialog->setFileMode(m_open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        const QStringList filters = QtFilters(m_filter);
        if (!filters.isEmpty()) dialog->setNameFilters(filters);
        if (!m_defaultExtension.empty()) dialog->setDefaultSuffix(ToQString(m_defaultExtension));
        if (!m_fileName.empty()) dialog->selectFile(ToQString(m_fileName));
        const bool accepted = dialog->exec() == QDialog::Accepted;
        if (!dialog) return false;   // gone with its owner: a cancel
        const QStringList chosen = dialog->selectedFiles();
        delete dialog.data();
        if (!accepted || chosen.isEmpty()) return false;
        m_path = chosen.first().toStdWString();
        return true;
    };
    bool chosen = false;
    detail::CallOnGuiThread([&] { chosen = run(); });
    return chosen ? IDOK : IDCANCEL;
}

std::wstring FileDialog::GetFileName() const {
    const size_t slash = m_path.find_last_of(L'/');
    return slash == std::wstring::npos ? m_path : m_path.substr(slash + 1);
}

}  // namespace kvwin
