#include "platform/os/WebAddress.h"

#include <QtGlobal>

#ifndef QUILLET_WEB_BASE_DEFAULT
#error "QUILLET_WEB_BASE_DEFAULT must be defined by the build"
#endif

using namespace Qt::StringLiterals;

namespace platform {

namespace {

QString withoutTrailingSlash(QString base) {
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

// Values go in percent-encoded (UTF-8), so "&", "#", "+" or a blank in a company name
// reach the server as themselves instead of changing the query.
QString encoded(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QUrl fromAddressText(const QString& text) {
    return QUrl(text, QUrl::StrictMode);
}

} // namespace

QString webBase() {
    const QString fromEnvironment = qEnvironmentVariable("QUILLET_WEB_BASE");
    if (!fromEnvironment.isEmpty())
        return withoutTrailingSlash(fromEnvironment);
    return withoutTrailingSlash(QStringLiteral(QUILLET_WEB_BASE_DEFAULT));
}

QUrl mainPageUrl(const QString& qq, const QString& company) {
    return fromAddressText(webBase() + u"/app/book/main/?q="_s + encoded(qq) + u"&c="_s +
                           encoded(company));
}

QUrl qqPageUrl(const QString& qq) {
    return fromAddressText(webBase() + u"/app/book/qq/?q="_s + encoded(qq));
}

} // namespace platform
