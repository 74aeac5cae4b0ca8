/*
 * Builds the user-facing text of each error the data layer raises. Each function fills a fixed
 * Chinese sentence and a parenthesised detail through QString::arg. The detail is the engine's
 * message or a short English description. The results go into DbError, BusyError or DialectError;
 * the dialect parser's refusals, for example, come from refusedConstruct and syntaxError.
 */
#include "platform/data/DbMessages.h"

using namespace Qt::StringLiterals;

namespace platform::messages {

// The two-argument arg fills %1 and %2 in one pass, so a path that happens to contain a marker
// such as %2 is not replaced again.
QString cannotOpen(const QString& path, const QString& detail) {
    return u"无法打开数据库文件“%1”。(%2)"_s.arg(path, detail);
}

QString fileExists(const QString& path) {
    return u"数据库文件“%1”已存在，不能新建。(file exists)"_s.arg(path);
}

QString noDataSource() {
    return u"连接字符串中没有数据库文件。(Data Source is empty)"_s;
}

QString notConnected() {
    return u"数据库未连接。(the connection is closed)"_s;
}

// The seconds fill %1 first; the next arg then takes the lowest marker left, %2, for the detail.
QString busy(int timeoutSeconds, const QString& detail) {
    return u"数据库正被其他程序使用，等待 %1 秒后仍无法完成操作。(%2)"_s.arg(timeoutSeconds)
        .arg(detail);
}

// Three chained arg calls fill path, timeout and detail into %1, %2 and %3 in that order.
QString fileBusy(const QString& path, int timeoutSeconds, const QString& detail) {
    return u"数据库文件“%1”正被其他程序使用，等待 %2 秒后仍无法打开。(%3)"_s.arg(path)
        .arg(timeoutSeconds)
        .arg(detail);
}

QString folderNotWritable(const QString& detail) {
    return u"数据库文件所在的文件夹不允许写入，修改没有保存。保存时需要在该文件夹中建立临时文件，请让该文件夹可以写入。(%1)"_s
        .arg(detail);
}

QString readOnly(const QString& detail) {
    return u"数据库文件是只读的，无法保存修改。(%1)"_s.arg(detail);
}

QString diskFull(const QString& detail) {
    return u"磁盘空间已满，无法保存修改。(%1)"_s.arg(detail);
}

QString damaged(const QString& detail) {
    return u"数据库文件已损坏，或已被换成不是本程序的文件，无法读写。(%1)"_s.arg(detail);
}

QString fileReplaced(const QString& detail) {
    return u"数据库文件在程序运行时被移走或替换，无法保存修改，请重新启动程序。(%1)"_s.arg(detail);
}

QString ioError(const QString& detail) {
    return u"读写数据库文件时出错，修改没有保存。(%1)"_s.arg(detail);
}

QString statementFailed(const QString& detail) {
    return u"数据库无法执行该语句。(%1)"_s.arg(detail);
}

QString refusedConstruct(const QString& construct, const QString& detail) {
    return u"语句中含有不支持的写法：%1。(%2)"_s.arg(construct, detail);
}

QString syntaxError(const QString& detail) {
    return u"语句有语法错误。(%1)"_s.arg(detail);
}

QString openNeedsSelect() {
    return u"该语句不返回记录，不能打开。(open needs a select statement)"_s;
}

QString execNeedsNoRows() {
    return u"查询语句只能打开，不能执行。(execSql needs a statement without rows)"_s;
}

QString queryClosed() {
    return u"查询未打开。(the query is not open)"_s;
}

QString noCurrentRecord() {
    return u"没有当前记录。(no current record)"_s;
}

QString notEditing() {
    return u"记录不在编辑状态。(the query is not in edit or insert state)"_s;
}

QString recordOutOfRange(int row, int count) {
    return u"记录号超出范围。(record %1 of %2)"_s.arg(row).arg(count);
}

// Both occurrences of %1 receive the name from the one argument.
QString fieldNotFound(const QString& name) {
    return u"找不到字段“%1”。(field not found: %1)"_s.arg(name);
}

// All four values are filled in one pass, matching %1 to %4 in the order of the parameters.
QString conversionFailed(const QString& field, const QString& value, const QString& wanted,
                         const QString& detail) {
    return u"字段“%1”的值“%2”无法转换为%3。(%4)"_s.arg(field, value, wanted, detail);
}

QString declaredFieldMissing(const QString& name) {
    return u"查询结果中缺少字段“%1”。(declared field missing: %1)"_s.arg(name);
}

// The wanted and found kinds appear only in the parenthesised part, while the name appears in both
// sentences.
QString declaredFieldMismatch(const QString& name, const QString& wanted, const QString& found) {
    return u"查询结果中字段“%1”的类型不符。(field %1: declared %2, found %3)"_s.arg(name, wanted,
                                                                                    found);
}

QString notUpdatable(const QString& source) {
    return u"“%1”不是数据表，不能通过它保存修改。(cannot modify %1: not a table)"_s.arg(source);
}

QString keyMissing(const QString& source) {
    return u"查询结果中没有关键字段 oid，不能保存修改。(the select from %1 lacks oid)"_s.arg(
        source);
}

// The key is placed after the source as "source oid = key", so the message identifies the row that
// could not be found again.
QString rowVanished(const QString& source, qint64 oid) {
    return u"要保存的记录已不存在，可能已被其他程序删除。(the row no longer exists: %1 oid = %2)"_s
        .arg(source)
        .arg(oid);
}

// The expected count fills the columns position and the given count the values position.
QString valueCountMismatch(int expected, int given) {
    return u"插入的值的个数与字段个数不符。(%1 columns, %2 values)"_s.arg(expected).arg(given);
}

} // namespace platform::messages
