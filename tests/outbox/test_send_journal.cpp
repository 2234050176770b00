#include "base/outbox/send_journal.h"
#include "support/test_database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>

namespace {

const QDateTime At(QDate(2026, 12, 21), QTime(10, 30, 5));

ReceivedIdentity Received(int index)
{
    return ReceivedIdentity{QStringLiteral("SM"), index, QStringLiteral("+44 7700 900111"), At.toString(Qt::ISODate),
                            SendJournal::Digest(QStringLiteral("+447700900111"), QStringLiteral("PRICE"))};
}

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Three messages and an answered one: A sent, B in flight, C refused.
void Fill(SendJournal& journal)
{
    QString why;
    QVERIFY(journal.load(&why));
    QVERIFY(journal.beginSend(QStringLiteral("outbox"), 1, QStringLiteral("aaaa"), At, 12, &why));
    journal.confirmSent(QStringLiteral("outbox"), 1, At.addSecs(2));
    QVERIFY(journal.beginSend(QStringLiteral("replies"), 2, QStringLiteral("bbbb"), At, -1, &why));
    QVERIFY(journal.beginSend(QStringLiteral("outbox"), 3, QStringLiteral("cccc"), At, -1, &why));
    journal.withdraw(QStringLiteral("outbox"), 3);
    QVERIFY(journal.noteAnswered(Received(7), &why));
}

QString Describe(SendJournal& journal)
{
    QStringList out;
    for (const QString& queue : {QStringLiteral("outbox"), QStringLiteral("replies")}) {
        for (const SendJournal::Entry& e : journal.entries(queue))
            out.append(
                QStringLiteral("%1 %2 %3 %4 %5 %6")
                    .arg(queue)
                    .arg(e.key)
                    .arg(e.digest,
                         e.state == SendJournal::State::Sent ? QStringLiteral("sent") : QStringLiteral("in flight"))
                    .arg(e.at.toString(Qt::ISODate))
                    .arg(e.sentLength));
    }
    for (const ReceivedIdentity& m : journal.answeredIn(QStringLiteral("SM")))
        out.append(QStringLiteral("answered %1").arg(m.index));
    return out.join(QLatin1String(" | "));
}

const QString Filled = QStringLiteral("outbox 1 aaaa sent 2026-12-21T10:30:07 12 | replies 2 bbbb in flight "
                                      "2026-12-21T10:30:05 -1 | answered 7");

} // namespace

class TestSendJournal : public QObject {
    Q_OBJECT
private slots:
    // What the journal holds stands in its file: a later start reads it all.
    void aLaterStartReadsWhatItHolds()
    {
        TestDatabase database;
        {
            SendJournal journal(database.db());
            Fill(journal);
            QCOMPARE(Describe(journal), Filled);
        }
        const QString path = SendJournal::PathFor(database.path());
        QCOMPARE(QFileInfo(path).dir(), QDir(database.folder()));
        const QByteArray content = Read(path);
        QVERIFY2(content.startsWith("Pellora send journal 1\ninflight\toutbox\t1\taaaa\t2026-12-21T10:30:05\t"),
                 content.left(200).constData());
        SendJournal later(database.db());
        QString why;
        QVERIFY(later.load(&why));
        QCOMPARE(Describe(later), Filled);
        QVERIFY(later.answered(Received(7)));
        QVERIFY(!later.answered(Received(8)));
        QVERIFY(later.takeNotice().isEmpty());
        later.noteDeleted(Received(7));
        later.recorded(QStringLiteral("outbox"), 1);
        SendJournal third(database.db());
        QVERIFY(third.load(&why));
        QVERIFY(!third.answered(Received(7)));
    }

    // A line left unfinished by a stop is dropped without a word (nothing
    // was handed over after it); a damaged line among others, or a file that
    // is no journal, is set aside and said, and what could be read is kept.
    void filesLeftByAStopOrDamaged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("setAside");
        QTest::addColumn<QString>("kept");
        QTest::newRow("unfinished last line") << "append inflight\toutbox\t9\tdd" << false << Filled;
        QTest::newRow("a damaged line") << "damage 3" << true
                                        << QStringLiteral("outbox 1 aaaa in flight 2026-12-21T10:30:05 12 | replies "
                                                          "2 bbbb in flight 2026-12-21T10:30:05 -1 | answered 7");
        QTest::newRow("no journal") << "replace some other file\n" << true << "";
    }
    void filesLeftByAStopOrDamaged()
    {
        QFETCH(QString, change);
        QFETCH(bool, setAside);
        QFETCH(QString, kept);
        TestDatabase database;
        {
            SendJournal journal(database.db());
            Fill(journal);
        }
        const QString path = SendJournal::PathFor(database.path());
        QByteArray content = Read(path);
        while (content.endsWith('\n'))
            content.chop(1);
        content += '\n';
        if (change.startsWith(QLatin1String("append ")))
            content += change.mid(7).toUtf8();
        else if (change.startsWith(QLatin1String("damage "))) {
            QList<QByteArray> lines = content.split('\n');
            lines[change.mid(7).toInt() - 1].replace("sent", "sant");
            content = lines.join('\n');
        } else
            content = change.mid(8).toUtf8();
        Write(path, content);

        SendJournal journal(database.db());
        QString why;
        QVERIFY2(journal.load(&why), qPrintable(why));
        QCOMPARE(Describe(journal), kept);
        const QString notice = journal.takeNotice();
        const QStringList aside = QDir(database.folder()).entryList({QStringLiteral("*.damaged-*")});
        QCOMPARE(aside.size(), setAside ? 1 : 0);
        if (setAside) {
            QVERIFY2(notice.contains(QLatin1String("was damaged")) && notice.contains(aside.first()),
                     qPrintable(notice));
            QCOMPARE(Read(QDir(database.folder()).filePath(aside.first())), content);
        } else {
            QVERIFY(notice.isEmpty());
        }
        // What is written next lands on a clean line.
        QVERIFY(journal.beginSend(QStringLiteral("outbox"), 10, QStringLiteral("eeee"), At, -1, &why));
        SendJournal again(database.db());
        QVERIFY(again.load(&why));
        QVERIFY(again.entry(QStringLiteral("outbox"), 10));
        QVERIFY(again.takeNotice().isEmpty());
    }

    // A long session leaves a small file: ended entries go when it is written
    // anew, held ones stay.
    void endedEntriesLeaveTheFile()
    {
        TestDatabase database;
        SendJournal journal(database.db());
        QString why;
        QVERIFY(journal.load(&why));
        for (qint64 key = 1; key <= 600; ++key) {
            QVERIFY(journal.beginSend(QStringLiteral("outbox"), key, QStringLiteral("abcd"), At, -1, &why));
            journal.confirmSent(QStringLiteral("outbox"), key, At);
            if (key != 300)
                journal.recorded(QStringLiteral("outbox"), key);
            journal.compact();
        }
        journal.compact(true);
        const QByteArray content = Read(SendJournal::PathFor(database.path()));
        QCOMPARE(content.count("\tabcd\t"), 1);
        QVERIFY2(content.size() < 20000, QByteArray::number(content.size()));
        SendJournal later(database.db());
        QVERIFY(later.load(&why));
        QCOMPARE(later.entries(QStringLiteral("outbox")).size(), 1);
        QCOMPARE(later.entries(QStringLiteral("outbox")).first().key, qint64(300));
    }

    // The digest journals of earlier runs hold: the first half of SHA-256 of
    // the UTF-8 of phone, 0x1f and text, in hex; long texts and pairs of
    // UTF-16 units included.
    void digestOfAMessage_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("known"); // as earlier runs wrote it
        QTest::newRow("plain") << "+447700900111"
                               << "PRICE"
                               << "37b191c7efb9d9e73dd857129867d100";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        QTest::newRow("long, with pairs")
            << "07700 900111" << QString::fromUtf8("Gr\u00FC\u00DFe \U0001F600 ").repeated(97) + "end"
            << "";
    }
    void digestOfAMessage()
    {
        QFETCH(QString, phone);
        QFETCH(QString, text);
        QFETCH(QString, known);
        const QByteArray expected = QCryptographicHash::hash(phone.toUtf8() + '\x1f' + text.toUtf8(),
                                                             QCryptographicHash::Sha256)
                                        .left(16)
                                        .toHex();
        QCOMPARE(SendJournal::Digest(phone, text), QString::fromLatin1(expected));
        if (!known.isEmpty())
            QCOMPARE(SendJournal::Digest(phone, text), known);
    }

    // A mark the device's confirmation makes reaches the file with the next
    // line, and when the journal ends or a session does.
    void theSentMarkReachesTheFile()
    {
        TestDatabase database;
        QString why;
        {
            SendJournal journal(database.db());
            QVERIFY(journal.load(&why));
            QVERIFY(journal.beginSend(QStringLiteral("outbox"), 1, QStringLiteral("aaaa"), At, -1, &why));
            journal.confirmSent(QStringLiteral("outbox"), 1, At.addSecs(1));
            journal.compact(true);
            SendJournal reader(database.db());
            QVERIFY(reader.load(&why));
            QCOMPARE(reader.entry(QStringLiteral("outbox"), 1)->state, SendJournal::State::Sent);
            QVERIFY(journal.beginSend(QStringLiteral("outbox"), 2, QStringLiteral("bbbb"), At, -1, &why));
            journal.confirmSent(QStringLiteral("outbox"), 2, At.addSecs(2));
        }
        SendJournal later(database.db());
        QVERIFY(later.load(&why));
        QCOMPARE(later.entry(QStringLiteral("outbox"), 2)->state, SendJournal::State::Sent);
        QCOMPARE(later.entry(QStringLiteral("outbox"), 2)->at, At.addSecs(2));
    }

    // A journal that cannot be written (a full disk) says why before a
    // message would be handed over.
    void aFullDiskRefusesTheHandOver()
    {
        TestDatabase database;
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), SendJournal::PathFor(database.path())));
        SendJournal journal(database.db());
        QString why;
        QVERIFY(journal.load(&why));
        QVERIFY(!journal.beginSend(QStringLiteral("outbox"), 1, QStringLiteral("aaaa"), At, 12, &why));
        QVERIFY2(why.contains(QLatin1String("No space left on device")), qPrintable(why));
        QVERIFY(!journal.entry(QStringLiteral("outbox"), 1));
        QVERIFY(!journal.noteAnswered(Received(1), &why));
    }
};

QTEST_GUILESS_MAIN(TestSendJournal)
#include "test_send_journal.moc"
