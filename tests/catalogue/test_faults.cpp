// Faults under the program while it runs: the database file read-only, the disk full (before
// the journal, or half-way through the commit), a write error, the file overwritten with
// garbage or with another password's database, or replaced by another file. Every save the
// user presses then shows the error box with a message that says what is wrong, changes
// nothing, and once the fault is gone the same saves go through.

#include "CatalogueFixture.h"
#include "lending/BookEditU.h"
#include "lending/LinU.h"
#include "lending/LoutU.h"
#include "support/FaultyFiles.h"

#include <QDialog>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>
#include <cstdio>

using namespace Qt::StringLiterals;
using catalogue::at;
using Fault = testsupport::FaultyFiles::Fault;

namespace {

// Records every box instead of showing it; forms are never shown modally here.
class RecordingUi final : public platform::UiServices {
public:
    RecordingUi() { platform::setUi(this); }
    ~RecordingUi() override { platform::setUi(nullptr); }
    int execModal(QDialog&) override { return platform::CancelResult; }
    void information(QWidget*, const QString& text) override { others.append(text); }
    bool confirm(QWidget*, const QString& text) override {
        others.append(text);
        return false;
    }
    int rawMessageBox(QWidget*, const QString& text, const QString&, int) override {
        others.append(text);
        return platform::RawBoxResultOk;
    }
    void showError(QWidget*, const QString& message) override {
        if (errors.isEmpty() && !others.isEmpty())
            firstWasError = false;
        errors.append(message);
    }
    void clear() {
        errors.clear();
        others.clear();
        firstWasError = true;
    }

    QStringList errors, others;
    bool firstWasError = true;
};

// Every row of the lending tables, as text.
QStringList dump(catalogue::Data& data) {
    QStringList rows;
    for (const QString& table : {u"base_book"_s, u"bill_lend"_s, u"base_usr"_s, u"param"_s}) {
        platform::Query q(&data.ADOConnectionMain);
        q.setSql(u"select * from %1 order by oid"_s.arg(table));
        q.open();
        for (int row = 0; row < q.recordCount(); ++row) {
            QStringList cells{table};
            for (int column = 0; column < q.fieldCount(); ++column)
                cells.append(q.text(row, column));
            rows.append(cells.join(u'|'));
        }
    }
    return rows;
}

// The four items and two open lendings the catalogue tests use.
struct Items {
    explicit Items(catalogue::Data& data) {
        data.addPerson(u"张三"_s, u"zhangsan"_s);
        data.addPerson(u"李四"_s, u"lisi"_s);
        sanguo = data.addItem(u"A100"_s, u"三国演义"_s, 7, u"sgyy"_s);
        honglou = data.addItem(u"A101"_s, u"红楼梦"_s, 14, u"hlm"_s);
        sanguoLending = data.lendDirectly(sanguo, u"张三"_s, at(2024, 1, 10));
    }
    qint64 sanguo, honglou, sanguoLending;
};

// The user's saves: lend an item out, take one back, edit an item, add one. Each is the form as
// the catalogue opens it, shown, filled and saved; true when it saved.
enum class Action { Lend, Return, Edit, Add };

bool press(Action action, const Items& items) {
    switch (action) {
    case Action::Lend: {
        auto f = platform::createForm<TfrmLout>(nullptr);
        f->bookid->setValue(items.honglou);
        f->LoanDays = 14;
        f->fromdt->setDate(platform::clock().today());
        f->RecordKey = u"0"_s;
        f->show();
        f->usr->setText(u"李四"_s);
        f->btnSave->click();
        return f->result() == framework::SavedResult;
    }
    case Action::Return: {
        auto f = platform::createForm<TfrmLin>(nullptr);
        f->bookid->setValue(items.sanguo);
        f->RecordKey = QString::number(items.sanguoLending);
        f->show();
        f->btnSave->click();
        return f->result() == framework::SavedResult;
    }
    case Action::Edit:
    case Action::Add: {
        auto f = platform::createForm<TfrmBookEdit>(nullptr);
        f->RecordKey = action == Action::Add ? u"0"_s : QString::number(items.honglou);
        f->show();
        f->onm->setText(u"新书名"_s);
        f->btnSave->click();
        return f->result() == framework::SavedResult;
    }
    }
    return false;
}

const QList<std::pair<Action, QString>> kActions{{Action::Lend, u"lend"_s},
                                                 {Action::Return, u"return"_s},
                                                 {Action::Edit, u"edit"_s},
                                                 {Action::Add, u"add"_s}};

// A file of the program's kind under another password.
QByteArray otherPasswordsDatabase(const QString& path) {
    platform::Connection other;
    other.setConnectionString(platform::connectionStringFor(path, u"another"_s));
    other.create();
    schema::createSchema(other, schema::defaultCompanyName(), u"图书"_s);
    other.close();
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void overwrite(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate)); // in place, as a copy does
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

class TestFaults : public QObject {
    Q_OBJECT
private slots:
    void savesUnderAFault_data();
    void savesUnderAFault();
};

void TestFaults::savesUnderAFault_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("read-only file") << u"read-only"_s << u"数据库文件是只读的，无法保存修改。"_s;
    QTest::newRow("read-only folder")
        << u"read-only folder"_s << u"数据库文件所在的文件夹不允许写入，修改没有保存。"_s;
    QTest::newRow("disk full") << u"full"_s << u"磁盘空间已满，无法保存修改。"_s;
    QTest::newRow("disk full half-way through the commit")
        << u"full at commit"_s << u"磁盘空间已满，无法保存修改。"_s;
    QTest::newRow("write error") << u"write error"_s << u"读写数据库文件时出错，修改没有保存。"_s;
    QTest::newRow("overwritten with garbage")
        << u"garbage"_s << u"数据库文件已损坏，或已被换成不是本程序的文件，无法读写。"_s;
    QTest::newRow("overwritten with another password's file")
        << u"password"_s << u"数据库文件已损坏，或已被换成不是本程序的文件，无法读写。"_s;
    QTest::newRow("replaced by another file")
        << u"replaced"_s << u"数据库文件在程序运行时被移走或替换，无法保存修改，请重新启动程序。"_s;
}

void TestFaults::savesUnderAFault() {
    QFETCH(QString, fault);
    QFETCH(QString, message);
    testsupport::FaultyFiles files; // before the fixture opens its connection
    catalogue::Data data;
    // Written through to the disk as the program does, so the faults meet real commits.
    data.exec(u"pragma synchronous = full"_s);
    const Items items(data);
    RecordingUi ui;
    const QStringList before = dump(data);
    const QString path = data.path();
    QFile original(path);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray originalBytes = original.readAll();
    original.close();
    platform::Connection& connection = data.ADOConnectionMain;

    if (fault == u"read-only"_s) {
        files.set(Fault::ReadOnly);
        connection.close();
        connection.open();
    } else if (fault == u"read-only folder"_s) {
        files.set(Fault::ReadOnlyFolder);
    } else if (fault == u"full"_s) {
        files.set(Fault::DiskFull);
    } else if (fault == u"full at commit"_s) {
        files.set(Fault::DiskFullAtDatabaseFile);
    } else if (fault == u"write error"_s) {
        files.set(Fault::WriteErrorAtDatabaseFile);
    } else if (fault == u"garbage"_s) {
        QByteArray garbage(originalBytes.size(), '\0');
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(garbage.data()),
                                      garbage.size() / 4);
        overwrite(path, garbage);
    } else if (fault == u"password"_s) {
        overwrite(path, otherPasswordsDatabase(data.folder.path(u"other.dll"_s)));
    } else if (fault == u"replaced"_s) {
        otherPasswordsDatabase(data.folder.path(u"other.dll"_s));
        QCOMPARE(std::rename(QFile::encodeName(data.folder.path(u"other.dll"_s)).constData(),
                             QFile::encodeName(path).constData()),
                 0);
    }

    int refusals = 0;
    for (const auto& [action, name] : kActions) {
        ui.clear();
        QVERIFY2(!press(action, items), qPrintable(name));
        QVERIFY2(!ui.errors.isEmpty() && ui.firstWasError,
                 qPrintable(name + u": no error box first: "_s + ui.others.join(u"; "_s)));
        for (const QString& error : std::as_const(ui.errors))
            QVERIFY2(error.startsWith(message), qPrintable(name + u": "_s + error));
        // Where the form could not even load its row, its fields stay empty and the save
        // then asks for them; nothing else is said.
        for (const QString& other : std::as_const(ui.others))
            QVERIFY2(other.endsWith(u"不能为空！"_s), qPrintable(name + u": "_s + other));
        QVERIFY(!connection.inTransaction());
        refusals += int(ui.errors.size());
    }

    // The fault goes away: the right file is back, the disk has room.
    const int refusedWrites = files.refusedWrites();
    files.set(Fault::None);
    if (fault == u"garbage"_s || fault == u"password"_s) {
        overwrite(path, originalBytes);
    } else if (fault == u"replaced"_s) {
        overwrite(data.folder.path(u"restored.dll"_s), originalBytes);
        QCOMPARE(std::rename(QFile::encodeName(data.folder.path(u"restored.dll"_s)).constData(),
                             QFile::encodeName(path).constData()),
                 0);
    }
    // A read-only or replaced file is only let go of when the program starts again.
    if (fault == u"read-only"_s || fault == u"replaced"_s) {
        connection.close();
        connection.open();
    }
    // Nothing was half-written, nothing changed.
    QCOMPARE(connection.integrityCheck().trimmed(), u"ok"_s);
    QCOMPARE(dump(data), before);

    // The program works on: the same saves now go through.
    ui.clear();
    for (const auto& [action, name] : kActions) {
        QVERIFY2(press(action, items), qPrintable(name + u": "_s + ui.errors.join(u"; "_s)));
    }
    QVERIFY2(ui.errors.isEmpty() && ui.others.isEmpty(),
             qPrintable((ui.errors + ui.others).join(u"; "_s)));
    QCOMPARE(data.value(u"select count(*) from bill_lend"_s).toInt(), 2);
    QCOMPARE(data.value(u"select count(*) from base_book where onm = '新书名'"_s).toInt(), 2);
    QVERIFY(data.invariantBreaches().isEmpty());
    qInfo("%s: %d saves refused, %d error boxes, %d writes refused below the engine; nothing "
          "changed; all went through after",
          qPrintable(fault), int(kActions.size()), refusals, refusedWrites);
}

QTEST_MAIN(TestFaults)
#include "test_faults.moc"
