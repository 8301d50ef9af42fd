// A temporary folder for files a test writes, removed afterwards.
#pragma once

#include <QTemporaryDir>
#include <string>

namespace kvgdi::test {

class TempDir {
public:
    std::wstring Path(const char* name) const { return (m_dir.path() + "/" + QString::fromUtf8(name)).toStdWString(); }
    QString QtPath(const char* name) const { return m_dir.path() + "/" + QString::fromUtf8(name); }

private:
    QTemporaryDir m_dir;
};

}  // namespace kvgdi::test
