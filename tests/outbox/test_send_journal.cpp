#include "base/outbox/send_journal.h"
#include "support/no_room_for_writes.h"
#include "support/test_database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QDateTime At(QDate(2026, 12, 21), QTime(10, 30, 5));
const QString Outbox = QStringLiteral("outbox");
const QString Replies = QStringLiteral("replies");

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

// A sent one, one the device had without an answer, one refused, one that
// never reached the device, and an answered message.
void Fill(SendJournal& journal)
{
    QString why;
    QVERIFY(journal.load(&why));
    QVERIFY(journal.beginSend(Outbox, 1, QStringLiteral("aaaa"), At, 12, &why));
    QVERIFY(journal.handedOver(Outbox, 1, 1, 1));
    journal.confirmSent(Outbox, 1, At.addSecs(2));
    QVERIFY(journal.beginSend(Replies, 2, QStringLiteral("bbbb"), At, -1, &why));
    QVERIFY(journal.handedOver(Replies, 2, 1, 2));
    QVERIFY(journal.beginSend(Outbox, 3, QStringLiteral("cccc"), At, -1, &why));
    journal.withdraw(Outbox, 3);
    QVERIFY(journal.beginSend(Outbox, 4, QStringLiteral("dddd"), At, -1, &why));
    QVERIFY(journal.noteAnswered(Received(7), &why));
}

QString Describe(SendJournal& journal)
{
    QStringList out;
    for (const QString& queue : {Outbox, Replies}) {
        for (const SendJournal::Entry& e : journal.entries(queue))
            out.append(QStringLiteral("%1 %2 %3 %4 %5 %6")
                           .arg(queue)
                           .arg(e.key)
                           .arg(e.digest,
                                e.state == SendJournal::State::Sent
                                    ? QStringLiteral("sent")
                                    : QStringLiteral("in flight, handed %1").arg(e.handed))
                           .arg(e.at.toString(Qt::ISODate))
                           .arg(e.sentLength));
    }
    for (const ReceivedIdentity& m : journal.answeredIn(QStringLiteral("SM")))
        out.append(QStringLiteral("answered %1").arg(m.index));
    return out.join(QLatin1String(" | "));
}

// What a later start finds: the one that never reached the device is gone.
const QString Kept = QStringLiteral("outbox 1 aaaa sent 2026-12-21T10:30:07 12 | replies 2 bbbb in flight, handed 1 "
                                    "2026-12-21T10:30:05 -1 | answered 7");

int Mode(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

class TestSendJournal : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { SendJournal::SetBootIdForTesting(QString()); }

    // What the journal holds stands in its file, beside the database under
    // its name, readable by its owner alone: a later start reads it all,
    // the sent mark included the moment it was written.
    void aLaterStartReadsWhatItHolds()
    {
        TestDatabase database;
        SendJournal journal(database.db());
        Fill(journal);
        const QString path = SendJournal::PathFor(database.path());
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("sms.mdb-send-journal.txt"));
        QCOMPARE(QFileInfo(path).dir(), QDir(database.folder()));
        QCOMPARE(Mode(path), 0600);
        const QByteArray content = Read(path);
        QVERIFY2(content.startsWith("Pellora send journal 2\ninflight\toutbox\t1\taaaa\t2026-12-21T10:30:05\t12\t"
                                    + SendJournal::BootId().toLatin1() + '\t'),
                 content.left(200).constData());

        // The first journal still open: as a start after a stop finds it.
        SendJournal later(database.db());
        QString why;
        QVERIFY(later.load(&why));
        QCOMPARE(Describe(later), Kept);
        QVERIFY(later.answered(Received(7)));
        QVERIFY(!later.answered(Received(8)));
        QVERIFY(later.takeNotice().isEmpty());
        later.noteDeleted(Received(7));
        later.recorded(Outbox, 1);
        SendJournal third(database.db());
        QVERIFY(third.load(&why));
        QVERIFY(!third.answered(Received(7)));
    }

    // Where the program (or the machine) stopped, and what the next start
    // knows of the message it was sending.
    void whatALaterStartKnows_data()
    {
        QTest::addColumn<QString>("reached");
        QTest::addColumn<bool>("machineStopped");
        QTest::addColumn<int>("held"); // SendJournal::Held; -1: no entry (sent as usual)
        QTest::newRow("journal line") << "line" << false << -1;
        QTest::newRow("journal line, machine stopped") << "line" << true << int(SendJournal::Held::MachineStopped);
        QTest::newRow("handed over") << "handed" << false << int(SendJournal::Held::NoAnswer);
        QTest::newRow("handed over, machine stopped") << "handed" << true << int(SendJournal::Held::MachineStopped);
        QTest::newRow("first part sent, second refused") << "partly" << false << int(SendJournal::Held::PartlySent);
        QTest::newRow("confirmed") << "sent" << false << int(SendJournal::Held::No);
    }
    void whatALaterStartKnows()
    {
        QFETCH(QString, reached);
        QFETCH(bool, machineStopped);
        QFETCH(int, held);
        TestDatabase database;
        SendJournal::SetBootIdForTesting(QStringLiteral("boot-1"));
        SendJournal journal(database.db());
        QString why;
        QVERIFY(journal.load(&why));
        QVERIFY(journal.beginSend(Outbox, 5, QStringLiteral("eeee"), At, -1, &why));
        if (reached != QLatin1String("line"))
            QVERIFY(journal.handedOver(Outbox, 5, 1, 2));
        if (reached == QLatin1String("partly")) {
            QVERIFY(journal.handedOver(Outbox, 5, 2, 2));
            journal.partlySent(Outbox, 5, 1, 2);
        }
        if (reached == QLatin1String("sent"))
            journal.confirmSent(Outbox, 5, At.addSecs(3));

        SendJournal::SetBootIdForTesting(machineStopped ? QStringLiteral("boot-2") : QStringLiteral("boot-1"));
        SendJournal later(database.db());
        QVERIFY(later.load(&why));
        const std::optional<SendJournal::Entry> entry = later.entry(Outbox, 5);
        QCOMPARE(entry.has_value(), held >= 0);
        if (entry) {
            QCOMPARE(int(later.heldFor(*entry)), held);
            QCOMPARE(entry->partsSent, reached == QLatin1String("partly") ? 1 : 0);
        }
        // What it knows stays known when the file is written anew.
        later.compact(true);
        SendJournal third(database.db());
        QVERIFY(third.load(&why));
        QCOMPARE(third.entry(Outbox, 5).has_value(), held >= 0);
        if (entry)
            QCOMPARE(int(third.heldFor(*third.entry(Outbox, 5))), held);
    }

    // A line left unfinished by a machine that stopped is dropped without a
    // word (nothing was handed over after it), and zeros it left behind the
    // last line too. Anything else is set aside as it was and said; the
    // lines whose check holds are read all the same.
    void unfinishedAndDamagedFiles_data()
    {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<bool>("setAside");
        QTest::newRow("unfinished last line") << QByteArray("inflight\toutbox\t9\tdd") << false;
        QTest::newRow("zeros after the last line") << QByteArray(300, '\0') << false;
        QTest::newRow("last line whole, its check wrong") << QByteArray("withdrawn\treplies\t2\t0000\n") << true;
    }
    void unfinishedAndDamagedFiles()
    {
        QFETCH(QByteArray, tail);
        QFETCH(bool, setAside);
        TestDatabase database;
        {
            SendJournal journal(database.db());
            Fill(journal);
        }
        const QString path = SendJournal::PathFor(database.path());
        QByteArray content = Read(path);
        while (content.endsWith('\n'))
            content.chop(1);
        content += '\n' + tail;
        Write(path, content);

        SendJournal journal(database.db());
        QString why;
        QVERIFY2(journal.load(&why), qPrintable(why));
        QCOMPARE(Describe(journal), Kept);
        const QString notice = journal.takeNotice();
        const QStringList aside = QDir(database.folder()).entryList({QStringLiteral("*.damaged-*")});
        QCOMPARE(aside.size(), setAside ? 1 : 0);
        QCOMPARE(journal.damage(Replies).has_value(), setAside);
        QVERIFY(!journal.damage(Outbox));
        if (setAside) {
            QVERIFY2(notice.contains(QLatin1String("was damaged (line 11)")) && notice.contains(aside.first())
                         && notice.contains(QLatin1String("the keyword replies")),
                     qPrintable(notice));
            QCOMPARE(Read(QDir(database.folder()).filePath(aside.first())), content);
            QCOMPARE(Mode(QDir(database.folder()).filePath(aside.first())), 0600);
        } else {
            QVERIFY(notice.isEmpty());
        }
        // What is written next lands on a clean line; the damage stays until
        // the operator has decided.
        QVERIFY(journal.beginSend(Outbox, 10, QStringLiteral("eeee"), At, -1, &why));
        QVERIFY(journal.handedOver(Outbox, 10, 1, 1));
        SendJournal again(database.db());
        QVERIFY(again.load(&why));
        QVERIFY(again.entry(Outbox, 10));
        QVERIFY(again.takeNotice().isEmpty());
        QCOMPARE(again.damage(Replies).has_value(), setAside);
        again.resolveDamage(Replies);
        SendJournal resolved(database.db());
        QVERIFY(resolved.load(&why));
        QVERIFY(!resolved.damage(Replies));
    }

    // A journal far larger than any Pellora writes (blank lines by the
    // megabyte) is read only as far as the limit and set aside.
    void aHugeJournalIsSetAside()
    {
        TestDatabase database;
        {
            SendJournal journal(database.db());
            Fill(journal);
        }
        const QString path = SendJournal::PathFor(database.path());
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::Append));
            const QByteArray blank(1 << 20, '\n');
            for (int i = 0; i < 8; ++i)
                QCOMPARE(file.write(blank), blank.size());
        }
        SendJournal journal(database.db());
        QString why;
        QVERIFY2(journal.load(&why), qPrintable(why));
        QCOMPARE(Describe(journal), Kept);
        QVERIFY(journal.damage(Outbox) && journal.damage(Replies));
        QCOMPARE(journal.damage(Outbox)->line, 0);
        QVERIFY(QFileInfo(path).size() < 100000);
        QVERIFY2(journal.takeNotice().contains(QLatin1String("larger than any journal")), "said");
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
            QVERIFY(journal.beginSend(Outbox, key, QStringLiteral("abcd"), At, -1, &why));
            QVERIFY(journal.handedOver(Outbox, key, 1, 1));
            journal.confirmSent(Outbox, key, At);
            if (key != 300)
                journal.recorded(Outbox, key);
            journal.compact();
        }
        journal.compact(true);
        const QByteArray content = Read(SendJournal::PathFor(database.path()));
        QCOMPARE(content.count("\tabcd\t"), 1);
        QVERIFY2(content.size() < 20000, QByteArray::number(content.size()));
        SendJournal later(database.db());
        QVERIFY(later.load(&why));
        QCOMPARE(later.entries(Outbox).size(), 1);
        QCOMPARE(later.entries(Outbox).first().key, qint64(300));
    }

    // The journal of an earlier version, under its earlier name, is taken
    // in once: whatever it held stays held, and the earlier name is gone
    // (starting again with `rm sms.mdb*` takes the journal along).
    void anEarlierJournalIsTakenIn()
    {
        TestDatabase database;
        const QString earlier = SendJournal::EarlierPathFor(database.path());
        QCOMPARE(QFileInfo(earlier).fileName(), QStringLiteral("sms-send-journal.txt"));
        auto line = [](const QByteArray& fields) {
            return fields + '\t' + QByteArray::number(qChecksum(QByteArrayView(fields)), 16).rightJustified(4, '0')
                + '\n';
        };
        // A newer journal (the same database opened by both versions), and
        // the earlier one written after it.
        {
            SendJournal newer(database.db());
            QString why;
            QVERIFY(newer.load(&why));
            QVERIFY(newer.beginSend(Outbox, 5, QStringLiteral("eeee"), At, -1, &why));
            QVERIFY(newer.handedOver(Outbox, 5, 1, 1));
        }
        Write(earlier,
              "Pellora send journal 1\n" + line("inflight\toutbox\t4\tdddd\t2026-12-21T10:30:05\t-1")
                  + line("answered\tSM\t7\t%2B44%207700%20900111\t2026-12-21T10:30:05\t"
                         + Received(7).digest.toLatin1()));
        QVERIFY(QFile::exists(earlier));

        SendJournal journal(database.db());
        QString why;
        QVERIFY2(journal.load(&why), qPrintable(why));
        QVERIFY(!QFile::exists(earlier));
        // An entry of an earlier version knows no boot: it waits.
        QCOMPARE(int(journal.heldFor(*journal.entry(Outbox, 4))), int(SendJournal::Held::MachineStopped));
        QCOMPARE(int(journal.heldFor(*journal.entry(Outbox, 5))), int(SendJournal::Held::NoAnswer));
        QVERIFY(journal.answered(Received(7)));
        const QStringList left = QDir(database.folder()).entryList(QDir::Files);
        for (const QString& name : left)
            QVERIFY2(name.startsWith(QLatin1String("sms.mdb")), qPrintable(name));
    }

    // The journal is never opened through a link, nor made through one: a
    // link standing at its name stops the sends (nothing is written to
    // where it points), and one planted at the name of its replacement is
    // removed, not followed.
    void linksAreNeverFollowed()
    {
        TestDatabase database;
        const QString path = SendJournal::PathFor(database.path());
        const QString target = QDir(database.folder()).filePath(QStringLiteral("operator-file.txt"));
        Write(target, "the operator's own words\n");
        QVERIFY(QFile::link(target, path));
        {
            SendJournal journal(database.db());
            QString why;
            QVERIFY(!journal.load(&why));
            QVERIFY2(why.contains(QLatin1String("not a file of Pellora's own")), qPrintable(why));
            QVERIFY(!journal.beginSend(Outbox, 1, QStringLiteral("aaaa"), At, -1, &why));
        }
        QCOMPARE(Read(target), QByteArray("the operator's own words\n"));
        QVERIFY(QFile::remove(path));

        // A dangling link creates nothing where it points.
        const QString nowhere = QDir(database.folder()).filePath(QStringLiteral("made-through-a-link"));
        QVERIFY(QFile::link(nowhere, path));
        {
            SendJournal journal(database.db());
            QString why;
            QVERIFY(!journal.load(&why));
        }
        QVERIFY(!QFileInfo::exists(nowhere));
        QVERIFY(QFile::remove(path));

        SendJournal journal(database.db());
        Fill(journal);
        QVERIFY(QFile::link(target, path + QStringLiteral(".new")));
        journal.compact(true); // the entry that ended makes it write the file anew
        QCOMPARE(Read(target), QByteArray("the operator's own words\n"));
        QVERIFY(!QFileInfo(path).isSymLink());
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".new")));
        SendJournal later(database.db());
        QString why;
        QVERIFY(later.load(&why));
        QCOMPARE(Describe(later), Kept);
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

    // A journal that cannot be written (a full disk) says why before a
    // message would be handed over, and takes no mark.
    void aFullDiskRefusesTheHandOver()
    {
        TestDatabase database;
        SendJournal journal(database.db());
        QString why;
        QVERIFY(journal.load(&why));
        NoRoomForWrites full;
        QVERIFY(!journal.beginSend(Outbox, 1, QStringLiteral("aaaa"), At, 12, &why));
        QVERIFY2(why.contains(QLatin1String("File too large")), qPrintable(why));
        QVERIFY(!journal.entry(Outbox, 1));
        QVERIFY(!journal.handedOver(Outbox, 1, 1, 1));
        QVERIFY(!journal.noteAnswered(Received(1), &why));
    }
};

QTEST_GUILESS_MAIN(TestSendJournal)
#include "test_send_journal.moc"
