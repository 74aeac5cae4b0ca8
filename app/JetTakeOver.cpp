/*
 * Converts an old Jet 4.0 database beside the program into a new file once the user agrees.
 * TakeOverJetDatabase checks the format, asks, moves the old file aside, and imports it under the
 * original name. On an import error it renames the old file back. Only after success does
 * writeReport save the full summary, and a shortened summary is shown.
 */
#include "JetTakeOver.h"

#include "platform/gui/Ui.h"
#include "tools/JetFile.h"
#include "tools/JetImport.h"
#include "tools/ToolError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <limits>

using namespace Qt::StringLiterals;

namespace jettakeover {

namespace {

// The summary box lists this many rows at most; the report beside the file has them all.
constexpr int SummaryLines = 15;

} // namespace

QString TakeOverQuestion() {
    return u"程序旁边的数据库文件 tolvane.dll 是旧的 Jet "
           u"4.0（Access）格式，本程序不能直接打开。\n\n"
           u"是否接管它？\n"
           u"选“是”：原文件改名为 tolvane-jet4.mdb 保留，其中的物品、人员、借还记录和设置全部导入"
           u"新的 tolvane.dll，然后程序启动。\n"
           u"选“否”：文件保持不变，程序关闭。"_s;
}

namespace {

// QSaveFile replaces the report only on commit. A report that cannot be opened is skipped without
// a message, because the import has already succeeded by then. The Chinese summary is written with
// no row limit, followed by the other summary text.
void writeReport(const QString& path, const tools::ImportSummary& summary) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    file.write(tools::importSummaryTextZh(summary, std::numeric_limits<int>::max()).toUtf8());
    file.write("\n\n");
    file.write(tools::importSummaryText(summary).toUtf8());
    file.commit();
}

} // namespace

bool TakeOverJetDatabase(const QString& appDir, const QString& databaseFileName) {
    const QDir dir(appDir);
    const QString database = dir.filePath(databaseFileName);
    if (!tools::isJet4File(database))
        return false;
    if (!platform::ui().confirm(nullptr, TakeOverQuestion()))
        return false;

    const QString kept = dir.filePath(JetKeptName);
    const auto fail = [](const QString& why) {
        platform::ui().showError(nullptr, u"接管 Jet 4.0 数据库失败，原文件保持不变。\n"_s + why);
        return false;
    };
    // An existing kept file, even a dangling link, stops the take-over, so no earlier copy is
    // overwritten.
    if (QFileInfo::exists(kept) || QFileInfo(kept).isSymLink())
        return fail(u"%1 已经存在；请先把它移走。"_s.arg(QDir::toNativeSeparators(kept)));
    if (!QFile::rename(database, kept))
        return fail(u"无法把 tolvane.dll 改名为 %1。"_s.arg(JetKeptName));

    tools::ImportSummary summary;
    try {
        summary = tools::importJetDatabase(kept, database);
    } catch (const tools::ToolError& error) {
        // Putting the Jet file back under its old name keeps the rule that a failure leaves the
        // original unchanged.
        QFile::rename(kept, database);
        return fail(error.message());
    } catch (const std::exception& error) {
        QFile::rename(kept, database);
        return fail(QString::fromLocal8Bit(error.what()));
    }

    const QString report = dir.filePath(ReportName);
    writeReport(report, summary);
    platform::ui().information(nullptr, tools::importSummaryTextZh(summary, SummaryLines) +
                                            u"\n\n原文件已改名为 %1 保留；完整报告见 %2。"_s.arg(
                                                JetKeptName, QDir::toNativeSeparators(report)));
    return true;
}

} // namespace jettakeover
