#pragma once

#include <QString>
#include <QUrl>

namespace platform {

// The maker's web server: the build's default base address, replaced at run time by the
// environment variable QUILLET_WEB_BASE when that is set. Trailing "/" are dropped.
QString webBase();

// The main window's page: base + "/app/book/main/?q=" + qq + "&c=" + company.
QUrl mainPageUrl(const QString& qq, const QString& company);
// The settings form's page: base + "/app/book/qq/?q=" + qq.
QUrl qqPageUrl(const QString& qq);

} // namespace platform
