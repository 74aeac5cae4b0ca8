#pragma once

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A fresh temporary folder per fixture; removed with the object.
class TempFolder {
public:
    TempFolder();
    QString path(const QString& name) const;
    QString root() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

} // namespace testsupport
