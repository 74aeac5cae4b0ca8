#pragma once

// Copies of the program (lend_helper) run by the tests of several programs on one database:
// starting one, and reading what it reported.

#include "BookFixture.h"

#include <QHash>
#include <QProcess>
#include <QSet>
#include <QStringList>

namespace catalogue {

using namespace Qt::StringLiterals;

// log: a file the copy also writes each line to, as it says it.
inline QProcess* runHelper(QObject* parent, const QString& file, int seconds, quint32 seed,
                           const QString& tag, const QString& kinds, const QString& log = {}) {
    auto* process = new QProcess(parent);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    if (!log.isEmpty())
        env.insert(u"QUILLET_HELPER_LOG"_s, log);
    process->setProcessEnvironment(env);
    process->start(QStringLiteral(LEND_HELPER),
                   {u"run"_s, file, QString::number(seconds), QString::number(seed), tag, kinds});
    return process;
}

// What a copy of the program wrote out, whole lines only (a killed one may end mid-line).
struct Report {
    QSet<QString> lent, returned;         // the notes of completed saves
    QHash<QString, QSet<QString>> edited; // item -> the notes of its completed edits
    int lastNumber = 0;                   // of the last completed save
    QStringList refusals;                 // information boxes: the other copy came first
    QStringList problems;                 // error and raw boxes, usage
    bool finished = false;

    explicit Report(const QByteArray& output, const QString& tag) {
        const QString text = QString::fromUtf8(output);
        QStringList lines = text.split(u'\n');
        lines.removeLast(); // empty after a final newline, or the cut line
        for (const QString& line : lines) {
            const QStringList words = line.split(u' ');
            if (words.first() == u"saved"_s && words.size() == 4) {
                const QString& note = words[2];
                lastNumber = std::max(lastNumber, note.mid(tag.size()).toInt());
                if (words[1] == u"L"_s)
                    lent.insert(note);
                else if (words[1] == u"R"_s)
                    returned.insert(note);
                else
                    edited[words[3]].insert(note);
            } else if (words.first() == u"information"_s) {
                refusals.append(line);
            } else if (words.first() == u"finished"_s) {
                finished = true;
            } else if (words.first() != u"ready"_s) {
                problems.append(line);
            }
        }
    }
};

// The notes of one copy's saves as the file holds them: lends, and returns (closed lendings).
inline QSet<QString> notesInFile(catalogue::Data& data, const QString& column, const QString& tag,
                                 const QString& condition = QString()) {
    platform::Query q(&data.ADOConnectionMain);
    q.setSql(u"select %1 from bill_lend where %1 like '%2%%'%3"_s.arg(column, tag, condition));
    q.open();
    QSet<QString> notes;
    for (int row = 0; row < q.recordCount(); ++row)
        notes.insert(q.text(row, 0));
    return notes;
}

// What two copies that lent, returned and edited on one database at once left there: no
// problem reached either and both ran to their end; refusals only because the other had just
// lent or returned the item; every completed lend and return stored, and nothing else of theirs;
// each edited item keeping the remark of one of its completed edits (the later one wins); every
// item's lending state in step. Adds up what they saved; the caller stops on a failure.
struct TwoCopiesSaved {
    int saves = 0;
    int edits = 0;
    int refusals = 0;
};
inline void checkTwoCopies(Library& lib, const Report& reportA, const Report& reportB,
                           TwoCopiesSaved& saved) {
    for (const Report* report : {&reportA, &reportB}) {
        const QString tag = report == &reportA ? u"a"_s : u"b"_s;
        QVERIFY2(report->problems.isEmpty(), qPrintable(report->problems.join(u"; "_s)));
        QVERIFY(report->finished);
        for (const QString& refusal : report->refusals)
            QVERIFY2(refusal.endsWith(u"】已经借出！"_s) || refusal.endsWith(u"】尚未借出！"_s),
                     qPrintable(refusal));
        QCOMPARE(notesInFile(lib.data, u"rem1"_s, tag), report->lent);
        QCOMPARE(notesInFile(lib.data, u"rem2"_s, tag, u" and backdt is not null"_s),
                 report->returned);
        saved.saves += int(report->lent.size() + report->returned.size());
        saved.refusals += int(report->refusals.size());
        for (const auto& notes : report->edited)
            saved.edits += int(notes.size());
    }
    QVERIFY(saved.saves > 0);
    for (qint64 item : {lib.sanguo, lib.honglou, lib.shuihu}) {
        const QString key = QString::number(item);
        const QSet<QString> notes = reportA.edited.value(key) + reportB.edited.value(key);
        if (!notes.isEmpty())
            QVERIFY2(notes.contains(lib.data.cell(u"base_book"_s, item, u"remark"_s)),
                     qPrintable(key));
    }
    const QStringList breaches = lib.data.invariantBreaches();
    QVERIFY2(breaches.isEmpty(), qPrintable(breaches.join(u"; "_s)));
}

// Waits for the copy's first line, "ready".
inline bool waitUntilReady(QProcess* process) {
    while (process->waitForReadyRead(60000)) {
        if (process->canReadLine()) {
            const QByteArray line = process->peek(64);
            return line.startsWith("ready\n");
        }
    }
    return false;
}

} // namespace catalogue
