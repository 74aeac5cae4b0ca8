#pragma once

#include <QString>

// The texts of the errors the data layer raises, in one place so they read alike: a Chinese
// sentence for the user, then the engine's (or the layer's) own words in parentheses.
// Private to platform/.
namespace platform::messages {

QString cannotOpen(const QString& path, const QString& detail);
QString fileExists(const QString& path);
QString noDataSource();
QString notConnected();
QString busy(int timeoutSeconds, const QString& detail);
QString fileBusy(const QString& path, int timeoutSeconds, const QString& detail);
QString readOnly(const QString& detail);
QString folderNotWritable(const QString& detail);
QString diskFull(const QString& detail);
QString damaged(const QString& detail);
QString fileReplaced(const QString& detail);
QString ioError(const QString& detail);
QString statementFailed(const QString& detail);

QString refusedConstruct(const QString& construct, const QString& detail);
QString syntaxError(const QString& detail);
QString openNeedsSelect();
QString execNeedsNoRows();

QString queryClosed();
QString noCurrentRecord();
QString notEditing();
QString recordOutOfRange(int row, int count);
QString fieldNotFound(const QString& name);
QString conversionFailed(const QString& field, const QString& value, const QString& wanted,
                         const QString& detail);
QString declaredFieldMissing(const QString& name);
QString declaredFieldMismatch(const QString& name, const QString& wanted, const QString& found);
QString notUpdatable(const QString& source);
QString keyMissing(const QString& source);
QString rowVanished(const QString& source, qint64 oid);
QString valueCountMismatch(int expected, int given);

} // namespace platform::messages
