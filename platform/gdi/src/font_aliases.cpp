// The alias table: the family names the programs ask for, and the installed fonts that
// stand in for them, first choice first.
#include <QFontDatabase>
#include <QMutex>
#include <QStringList>
#include <mutex>
#include <unordered_map>

#include "kvgdi/font.h"

namespace kvgdi {
namespace {

struct Alias {
    const char16_t* family;
    const char* substitutes[3];
};

const Alias kAliases[] = {
    {u"微软雅黑", {"Noto Sans CJK SC", "WenQuanYi Micro Hei"}},
    {u"黑体", {"Noto Sans CJK SC", "WenQuanYi Micro Hei"}},
    {u"宋体", {"Noto Serif CJK SC", "AR PL UMing CN"}},
    {u"新宋体", {"Noto Serif CJK SC", "AR PL UMing CN"}},
    {u"楷体", {"AR PL UKai CN"}},
    {u"楷体_GB2312", {"AR PL UKai CN"}},
    {u"微軟正黑體", {"Noto Sans CJK TC"}},
    // Latin names the programs use, so their texts show in a font that has the glyphs.
    {u"Times New Roman", {"DejaVu Serif", "Noto Serif CJK SC"}},
    {u"MS Shell Dlg", {"Noto Sans CJK SC", "DejaVu Sans"}},
};

}  // namespace

void InstallFontAliases() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const Alias& alias : kAliases) {
            QStringList substitutes;
            for (const char* name : alias.substitutes)
                if (name != nullptr) substitutes << QString::fromLatin1(name);
            QFont::insertSubstitutions(QString::fromUtf16(alias.family), substitutes);
        }
    });
}

bool CanCreateFontFamily(const std::wstring& name) {
    if (name.empty()) return false;
    InstallFontAliases();
    static QMutex lock;
    static std::unordered_map<std::wstring, bool> known;   // guarded by lock; installed fonts do not change
    QMutexLocker locker(&lock);
    if (const auto it = known.find(name); it != known.end()) return it->second;

    const QString family = QString::fromStdWString(name);
    bool available = QFontDatabase::hasFamily(family);
    for (const QString& substitute : QFont::substitutes(family))
        available = available || QFontDatabase::hasFamily(substitute);
    known.emplace(name, available);
    return available;
}

}  // namespace kvgdi
