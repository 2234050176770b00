// The operator's files are the operator's alone: readable by no other user,
// never written through a link, and no lock another user or another
// computer wrote is taken over.

#include "base/app/app_folder.h"
#include "base/app/app_log.h"
#include "base/app/clock.h"
#include "base/app/single_instance.h"
#include "base/app/yield.h"
#include "base/outbox/outbox_send_queue.h"
#include "base/outbox/send_journal.h"
#include "base/outbox/send_session.h"
#include "base/settings/setting_keys.h"
#include "base/settings/settings_store.h"
#include "support/fake_gsm_device.h"
#include "support/test_database.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

int Mode(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// The outbox window as a session sees it.
struct Listed : SendSessionView {
    QList<QVariant> keys;
    QList<QVariant> listedKeys() const override { return keys; }
    void showStatus(const QString&) override {}
    void showDetails(const QString&) override {}
    void showWarning(const QString&) override {}
    void loopStarted() override {}
    void loopEnded() override {}
    void rowLeft(const QVariant& key) override { keys.removeAll(key); }
};

} // namespace

class TestOwnFiles : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    mode_t m_umask = 0;

private slots:
    void initTestCase()
    {
        // Folders of this test's own, before the settings are first used; and
        // the umask most systems have, which lets everyone read.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("data"))));
        m_umask = ::umask(022);
    }
    void cleanupTestCase() { ::umask(m_umask); }

    // After a session every file beside the database, the settings, the PIN
    // key and the locks are the owner's alone (0600), and every folder the
    // program made too (0700), even where another program made the database
    // readable for all.
    void everyFileOfASessionIsTheOperatorsAlone()
    {
        TestDatabase database;
        const QString path = database.path();
        database.db().release();
        for (const QString& file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
            if (QFile::exists(file))
                QVERIFY(QFile::setPermissions(
                    file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        database.db().open(path);

        SingleInstance databaseLock(SingleInstance::DatabaseLockPath(path));
        QVERIFY(databaseLock.acquire());
        qunsetenv("XDG_RUNTIME_DIR");
        SingleInstance userLock;
        QVERIFY(userLock.acquire());
        AppLog log;
        log.OpenLogFile(QDir(database.folder()).filePath(AppLog::fileName()));
        QVERIFY(log.LogFileOpen());
        QVERIFY(log.writeStartLine(QDateTime::currentDateTime()));
        QVERIFY(WriteSetting(SettingKeys::Pin, QStringLiteral("1234")));
        WriteSetting(SettingsSection::SMSCore, QStringLiteral("SendDelay"), QStringLiteral("0"));

        // A session that leaves a message held in the journal.
        for (int n = 1; n <= 2; ++n)
            database.exec(QStringLiteral("INSERT INTO OutBoxSMS (OutName, OutTel, OutMsg, OutDate, SendType) VALUES "
                                         "('Client', ?, 'text', '2026-12-20T09:00:00', 1)"),
                          {QStringLiteral("00%1").arg(n)});
        FakeGsmDevice device;
        device.noAnswerNext();
        OutboxSendQueue outbox(database.db());
        SendJournal journal(database.db());
        Listed view;
        view.keys = {qint64(1), qint64(2)};
        SystemClock clock;
        QObject window;
        OperationState operation(&window);
        OperationScope scope(operation);
        SendSession session;
        QCOMPARE(session.run(device, outbox, journal, view, SendSessionTexts::OutBox(), clock, operation, {}).sent, 1);

        QStringList files;
        QDirIterator app(database.folder(), QDir::Files | QDir::Hidden);
        while (app.hasNext())
            files << app.next();
        for (const QString& name : {AppLog::fileName(), QStringLiteral("sms.mdb"), QStringLiteral("sms.mdb-wal"),
                                    QStringLiteral("sms.mdb-shm"), QStringLiteral("sms.mdb.lock"),
                                    QStringLiteral("sms.mdb-send-journal.txt")})
            QVERIFY2(files.contains(QDir(database.folder()).filePath(name)), qPrintable(name));
        files << userLock.path();
        QDirIterator own(m_home.path(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                         QDirIterator::Subdirectories);
        QStringList folders;
        while (own.hasNext()) {
            const QString entry = own.next();
            if (QFileInfo(entry).isDir()) {
                // The folders the test made stand above Pellora's own.
                if (QFileInfo(entry).fileName() == AppTitle())
                    folders << entry;
            } else {
                files << entry;
            }
        }
        QCOMPARE(folders.size(), 2); // the settings' and the data's
        QVERIFY(files.size() >= 9);  // the settings and the PIN key among them
        for (const QString& file : files)
            QVERIFY2(Mode(file) == 0600, qPrintable(QStringLiteral("%1 is %2").arg(file).arg(Mode(file), 0, 8)));
        for (const QString& folder : folders)
            QVERIFY2(Mode(folder) == 0700, qPrintable(QStringLiteral("%1 is %2").arg(folder).arg(Mode(folder), 0, 8)));
    }

    // make_db makes the database and the folders missing on its path for
    // their owner alone, and refuses a link standing at the name.
    void makeDbMakesThemForTheOwnerAlone()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("share/Pellora"));
        const QString database = QDir(folder).filePath(QStringLiteral("sms.mdb"));
        QProcess make;
        make.start(QStringLiteral(PELLORA_MAKE_DB), {database});
        QVERIFY(make.waitForFinished());
        QCOMPARE(make.exitCode(), 0);
        QCOMPARE(Mode(database), 0600);
        QCOMPARE(Mode(folder), 0700);
        QCOMPARE(Mode(dir.filePath(QStringLiteral("share"))), 0700);

        const QString link = dir.filePath(QStringLiteral("link.mdb"));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere.mdb")), link));
        make.start(QStringLiteral(PELLORA_MAKE_DB), {link});
        QVERIFY(make.waitForFinished());
        QCOMPARE(make.exitCode(), 1);
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("nowhere.mdb"))));
    }

    // A link planted at the log's name is not written through: the log stays
    // closed (as a log that cannot be opened does) and the file it points
    // at is untouched.
    void theLogIsNotWrittenThroughALink()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("operator-file.txt"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept\n");
        file.close();
        const QString path = dir.filePath(AppLog::fileName());
        QVERIFY(QFile::link(target, path));
        AppLog log;
        log.OpenLogFile(path);
        QVERIFY(!log.LogFileOpen());
        QVERIFY(!log.writeStartLine(QDateTime::currentDateTime()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("kept\n"));
    }

    // The per-user lock lies in the user's runtime folder when there is one
    // of the user's own; otherwise never in a folder others may write, but
    // in Pellora's folder among the user's data, under the user id.
    void thePerUserLockIsInAFolderOfTheUsersOwn_data()
    {
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<bool>("used");
        QTest::newRow("a runtime folder of the user's") << "own" << true;
        QTest::newRow("no runtime folder") << "" << false;
        QTest::newRow("a link for a runtime folder") << "link" << false;
    }
    void thePerUserLockIsInAFolderOfTheUsersOwn()
    {
        QFETCH(QString, runtime);
        QFETCH(bool, used);
        QTemporaryDir dir;
        const QString own = dir.filePath(QStringLiteral("own"));
        QVERIFY(QDir().mkpath(own));
        QVERIFY(QFile::link(own, dir.filePath(QStringLiteral("link"))));
        if (runtime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.filePath(runtime)));
        const QString lock = SingleInstance::defaultLockPath();
        if (used) {
            QCOMPARE(lock, QDir(own).filePath(QStringLiteral("Pellora.lock")));
        } else {
            QCOMPARE(QFileInfo(lock).absolutePath(), UserDataFolder());
            QCOMPARE(QFileInfo(lock).fileName(),
                     QStringLiteral("Pellora-%1-%2.lock").arg(::geteuid()).arg(QSysInfo::machineHostName()));
        }
        qunsetenv("XDG_RUNTIME_DIR");
    }

    // A lock another computer wrote beside a shared database is never taken
    // over: its process cannot be seen from here. The start says who holds
    // it, since when, and how to free it; one this computer's ended process
    // left is taken.
    void aLockFromAnotherComputerIsNotTakenOver_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("taken");
        QTest::newRow("another computer") << "desk-2.example" << false;
        QTest::newRow("this computer, its process gone") << QSysInfo::machineHostName() << true;
    }
    void aLockFromAnotherComputerIsNotTakenOver()
    {
        QFETCH(QString, host);
        QFETCH(bool, taken);
        QTemporaryDir dir;
        const QString database = dir.filePath(QStringLiteral("sms.mdb"));
        const QString path = SingleInstance::DatabaseLockPath(database);
        const QByteArray content = "999999\nPellora\n" + host.toUtf8() + "\n";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        const QDateTime since(QDate(2026, 12, 20), QTime(9, 15));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(since, QFileDevice::FileModificationTime));
        file.close();

        SingleInstance lock(path);
        QCOMPARE(lock.acquire(), taken);
        if (taken)
            return;
        QVERIFY(lock.heldByAnother());
        QVERIFY(lock.heldElsewhere());
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), content);
        const QString text = lock.databaseHeldText(database);
        QVERIFY2(
            text.startsWith(
                QStringLiteral("Pellora on the computer desk-2.example has been working on %1 since").arg(database)),
            qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("delete %1 and start again").arg(path)), qPrintable(text));
        QCOMPARE(lock.heldSince(), since);
    }
};

QTEST_GUILESS_MAIN(TestOwnFiles)
#include "test_own_files.moc"
