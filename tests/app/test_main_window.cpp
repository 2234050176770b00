#include "base/app/app_folder.h"
#include "base/app/app_log.h"
#include "base/app/page_opener.h"
#include "base/app/single_instance.h"
#include "base/data/db_connection.h"
#include "base/data/schema_maker.h"
#include "base/device/gsm_device.h"
#include "shell/commands.h"
#include "shell/main_window.h"
#include "shell/ribbon.h"
#include "support/fake_clock.h"
#include "support/fake_dialogs.h"
#include "widgets/app/app_context.h"
#include "widgets/app/pellora_window.h"
#include "widgets/app/window_open.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

namespace {

// A minimal window to exercise the window model.
class ProbeWindow : public PelloraWindow {
    Q_OBJECT
public:
    static constexpr char FormName[] = "ProbeWindow";
    explicit ProbeWindow(AppContext& context) : PelloraWindow(context)
    {
        setWindowTitle(QStringLiteral("Probe"));
        resize(200, 100);
    }
    // Counts its calls, so windowOpensOnce can tell that a second opening did not load again. It
    // does not place the window; the test does that itself.
    void Load() override { ++loads; }
    int loads = 0;
};

// A window whose load fails.
class FailingWindow : public PelloraWindow {
    Q_OBJECT
public:
    static constexpr char FormName[] = "FailingWindow";
    explicit FailingWindow(AppContext& context) : PelloraWindow(context) { resize(200, 100); }
    void Load() override
    {
        runLoad([] { throw AppError(ErrorNumber::DatabaseFailure, QStringLiteral("Disk full")); });
    }
};

struct Harness {
    QTemporaryDir dir;
    FakeDialogs dialogs;
    FakeClock clock{QDateTime(QDate(2026, 12, 21), QTime(9, 30, 15))};
    DbConnection db;
    // The provider yields a null device, so no test here needs a modem.
    DeviceProvider devices{[] { return std::unique_ptr<GsmDevice>(); }};
    AppContext context;

    explicit Harness(bool withDatabase = true)
    {
        SetApplicationFolderForTesting(dir.path());
        if (withDatabase)
            CreateEmptyDatabase(dir.filePath(QStringLiteral("sms.mdb")));
        context.db = &db;
        context.dialogsFor = [this](QWidget* window) { return dialogs.boundTo(window); };
        context.clock = &clock;
        context.devices = &devices;
    }
    ~Harness() { SetApplicationFolderForTesting(QString()); }

    QString logPath() const { return dir.filePath(QStringLiteral("PelloraLog.txt")); }
    // A log that is missing or cannot be opened reads as empty.
    QByteArray logText() const
    {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void missingDatabaseLeavesEmptyWindow()
    {
        Harness h(false);
        MainWindow main(h.context);
        main.MDIForm_Load();
        QCOMPARE(h.dialogs.calls.size(), 1);
        QCOMPARE(h.dialogs.calls[0].title, QStringLiteral("Pellora Error Message"));
        QVERIFY(h.dialogs.calls[0].text.contains(QStringLiteral("sms.mdb")));
        QVERIFY(main.ribbon() == nullptr);
        QVERIFY(!QFile::exists(h.logPath()));
        // The program never creates the missing file.
        QVERIFY(!QFile::exists(h.dir.filePath(QStringLiteral("sms.mdb"))));
        main.close();
    }

    void nonDatabaseFileFailsTheLoad()
    {
        Harness h(false);
        QFile junk(h.dir.filePath(QStringLiteral("sms.mdb")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        MainWindow main(h.context);
        main.MDIForm_Load();
        QCOMPARE(h.dialogs.calls.size(), 1);
        QCOMPARE(h.dialogs.calls[0].title, QStringLiteral("Pellora Error Message"));
        QVERIFY(main.ribbon() == nullptr);
    }

    void eachStartAppendsOneLogLine()
    {
        Harness h;
        for (int start = 0; start < 2; ++start) {
            MainWindow main(h.context);
            main.MDIForm_Load();
            QVERIFY(h.dialogs.calls.isEmpty());
            QVERIFY(main.ribbon() != nullptr);
            main.close();
        }
        const QList<QByteArray> lines = h.logText().split('\n');
        QCOMPARE(lines.size(), 3); // two lines and the empty rest
        for (int i = 0; i < 2; ++i) {
            QVERIFY(lines[i].endsWith("|Work Start\r"));
            QVERIFY(lines[i].startsWith(QLocale().toString(QDate(2026, 12, 21), QLocale::ShortFormat).toUtf8()));
        }
    }

    void logLineFormat()
    {
        const QDate day(2026, 3, 4);
        const QString date = QLocale().toString(day, QLocale::ShortFormat);
        // At midnight the time is left out, so the whole line can be compared.
        QCOMPARE(AppLog::startLine(QDateTime(day, QTime(0, 0))), date + QStringLiteral("|Work Start"));
        const QString withTime = AppLog::startLine(QDateTime(day, QTime(13, 5, 9)));
        QVERIFY(withTime.startsWith(date + QLatin1Char(' ')));
        // The day 2026-03-04 has no 5 in it, so the digit comes from the minutes of 13:05:09,
        // however the locale lays out the time.
        QVERIFY(withTime.contains(QStringLiteral("5")));
        // No time zone in the general date format.
        QVERIFY(!withTime.contains(QStringLiteral("UTC")));
        QVERIFY(!withTime.contains(QStringLiteral("GMT")));
        QVERIFY(!withTime.contains(QStringLiteral("CET")));
    }

    void unwritableLogIsSilent()
    {
        Harness h;
        // A folder where the log file should be: it cannot be opened.
        QVERIFY(QDir(h.dir.path()).mkdir(QStringLiteral("PelloraLog.txt")));
        MainWindow main(h.context);
        main.MDIForm_Load();
        QVERIFY(h.dialogs.calls.isEmpty());
        QVERIFY(!main.log().LogFileOpen());
        QVERIFY(main.ribbon() != nullptr);
    }

    void ribbonLayout()
    {
        Harness h;
        MainWindow main(h.context);
        main.MDIForm_Load();
        Ribbon* ribbon = main.ribbon();
        QVERIFY(ribbon);
        QCOMPARE(ribbon->tabs()->count(), 3);
        QCOMPARE(ribbon->tabs()->tabText(0), QStringLiteral("&Main"));
        QCOMPARE(ribbon->tabs()->tabText(1), QStringLiteral("&Help"));
        QCOMPARE(ribbon->tabs()->tabText(2), QStringLiteral("&Exit"));

        QStringList quick;
        for (QAction* a : ribbon->quickAccessBar()->actions())
            quick << a->text();
        QCOMPARE(quick, (QStringList{"Groups", "Clients", "Message", "OutBox"}));

        QStringList menu;
        for (QAction* a : ribbon->applicationMenu()->actions())
            menu << a->text();
        QCOMPARE(menu,
                 (QStringList{"Groups", "Clients", "Message", "Inbox", "OutBox", "InterActive", "Setting", "History",
                              "Key Words", "WapPush", "SMS Reminders", "Send SMS Now", "Message Template"}));
        // One action per command id, shared by the three places, with its icon.
        QCOMPARE(ribbon->quickAccessBar()->actions().first(), ribbon->action(CommandId::Groups));
        QCOMPARE(ribbon->applicationMenu()->actions().first(), ribbon->action(CommandId::Groups));
        for (const RibbonCommand& command : MainRibbonLayout().commands) {
            QVERIFY2(ribbon->action(command.id), qPrintable(command.caption));
            QVERIFY2(!ribbon->action(command.id)->icon().isNull(), qPrintable(command.caption));
            QVERIFY(ribbon->action(command.id)->toolTip().isEmpty()
                    || ribbon->action(command.id)->toolTip() == command.caption);
        }
    }

    void exitAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No keeps everything") << false;
        QTest::newRow("Yes ends") << true;
    }

    void exitAsksFirst()
    {
        QFETCH(bool, yes);
        Harness h;
        MainWindow main(h.context);
        main.show();
        main.MDIForm_Load();
        h.dialogs.answers.enqueue(yes ? DialogAnswer::Yes : DialogAnswer::No);
        main.ribbon()->action(CommandId::Exit)->trigger();
        QCOMPARE(h.dialogs.calls.size(), 1);
        const auto& q = h.dialogs.calls[0];
        QCOMPARE(q.kind, FakeDialogs::Kind::Question);
        QCOMPARE(q.title, QStringLiteral("Exit Program"));
        QCOMPARE(q.text, QStringLiteral("Do You Want To Exit"));
        QCOMPARE(q.icon, DialogIcon::Question);
        QCOMPARE(q.defaultAnswer, DialogAnswer::No);
        QCOMPARE(q.window, &main);
        QCOMPARE(main.isVisible(), !yes);
        QCOMPARE(h.db.isOpen(), !yes);
    }

    void windowOpensOnce()
    {
        Harness h;
        MainWindow main(h.context);
        main.show();
        main.MDIForm_Load();
        auto* first = OpenWindow<ProbeWindow>(h.context, WindowFrame::Child);
        auto* second = OpenWindow<ProbeWindow>(h.context, WindowFrame::Child);
        QCOMPARE(first, second);
        QCOMPARE(first->loads, 1);
        QCOMPARE(main.workspace()->subWindowList().size(), 1);
        // Closing discards it; the next opening loads afresh.
        main.workspace()->subWindowList().first()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* third = OpenWindow<ProbeWindow>(h.context, WindowFrame::Child);
        QCOMPARE(third->loads, 1);
        QCOMPARE(main.workspace()->subWindowList().size(), 1);
        // Placed 100 and 200 twips from the workspace's corner.
        QCOMPARE(main.workspace()->subWindowList().first()->pos(), QPoint(7, 13));
    }

    // The opening path places a new child 100 and 200 twips from the
    // workspace's corner, also when its load failed; an open one brought to
    // the front stays where the operator put it.
    void theOpeningPathPlacesANewWindow()
    {
        Harness h;
        MainWindow main(h.context);
        main.show();
        main.MDIForm_Load();
        OpenWindow<FailingWindow>(h.context, WindowFrame::Child);
        QCOMPARE(main.workspace()->subWindowList().size(), 1);
        QMdiSubWindow* sub = main.workspace()->subWindowList().first();
        QCOMPARE(sub->pos(), QPoint(7, 13));
        sub->move(50, 60);
        OpenWindow<FailingWindow>(h.context, WindowFrame::Child);
        QCOMPARE(sub->pos(), QPoint(50, 60));
        QCOMPARE(h.dialogs.calls.size(), 1); // loaded once
    }

    // A window's boxes stand over that window, not over the main window or
    // the window that was active before it.
    void aWindowsBoxesAreItsOwn()
    {
        Harness h;
        MainWindow main(h.context);
        main.show();
        main.MDIForm_Load();
        OpenWindow<ProbeWindow>(h.context, WindowFrame::Child);
        auto* failing = OpenWindow<FailingWindow>(h.context, WindowFrame::Child);
        QCOMPARE(h.dialogs.calls.size(), 1);
        QCOMPARE(h.dialogs.calls[0].title, QStringLiteral("Pellora Error Message"));
        QCOMPARE(h.dialogs.calls[0].window, failing);
    }

    // Help the browser cannot show is told in a box, through the dialogs:
    // here the pages are missing (none lie beside a test program). So is the
    // web site, here without an opener.
    void helpAndWebSiteThatCannotBeShownSaySo()
    {
        Harness h;
        MainWindow main(h.context);
        main.MDIForm_Load();
        QVERIFY(!QFile::exists(MainWindow::helpTopicPath()));
        main.ribbon()->action(CommandId::Help)->trigger();
        QCOMPARE(h.dialogs.calls.size(), 1);
        const Notice expected = PageOpener::MissingPageNotice(MainWindow::helpTopicPath());
        QCOMPARE(h.dialogs.calls[0].text, expected.text);
        QCOMPARE(h.dialogs.calls[0].title, QStringLiteral("Pellora"));
        QVERIFY(h.dialogs.calls[0].text.contains(QStringLiteral("help/Overview.htm")));

        main.pageOpener()->setOpenerProgram(QStringLiteral("/nonexistent/xdg-open"));
        main.ribbon()->action(CommandId::VisitWebSite)->trigger();
        QTRY_COMPARE(h.dialogs.calls.size(), 2);
        QCOMPARE(h.dialogs.calls[1].text, PageOpener::NoBrowserForAddressNotice(MainWindow::webSiteAddress()).text);
        QCOMPARE(h.dialogs.calls[1].title, QStringLiteral("Pellora"));
    }

    void unknownCommandDoesNothing()
    {
        Harness h;
        MainWindow main(h.context);
        main.MDIForm_Load();
        main.DispatchCommand(999);
        main.DispatchCommand(115);
        QVERIFY(h.dialogs.calls.isEmpty());
        QCOMPARE(main.workspace()->subWindowList().size(), 0);
    }

    void staleLockDoesNotBlock()
    {
        QTemporaryDir dir;
        const QString lockPath = dir.filePath(QStringLiteral("Pellora.lock"));
        // A lock left by a process that has ended.
        QProcess ended;
        ended.start(QStringLiteral("/bin/true"));
        QVERIFY(ended.waitForFinished());
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        // QProcess reports the id 0 once its process has ended, and 999999 is then written
        // instead. The host name is this machine's own, because a process id can only be looked up
        // on the machine it belongs to.
        lock.write(QByteArray::number(ended.processId() ? ended.processId() : 999999) + "\nPellora\n"
                   + QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        SingleInstance instance(lockPath);
        QVERIFY(instance.acquire());
        // The first instance still holds the lock here, so a second one on the same path is
        // refused: the stale lock was really taken over.
        SingleInstance second(lockPath);
        QVERIFY(!second.acquire());
    }

    void secondStartEndsAtOnce()
    {
        // The first instance stays up (showing its missing-database box);
        // the second ends at once without a window.
        QProcess first;
        first.start(QStringLiteral(PELLORA_PROGRAM), {});
        QVERIFY(first.waitForStarted());
        // Gives the first process time to take the lock before the second one starts. The check
        // after it also catches a first process that ended early.
        QTest::qWait(700);
        QCOMPARE(first.state(), QProcess::Running);
        QProcess second;
        second.start(QStringLiteral(PELLORA_PROGRAM), {});
        // The wait fails after five seconds, so a second process that stayed up would fail the
        // test.
        QVERIFY(second.waitForFinished(5000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAllStandardError().contains("Error"), false);
        QCOMPARE(first.state(), QProcess::Running);
        // The first process is waiting at its box and would not end by itself. Waiting after the
        // kill lets it finish before its QProcess is destroyed.
        first.kill();
        first.waitForFinished();
    }

    // A program on the same database whose user has another runtime folder
    // (another user, another session) says so and stops: two programs
    // sending one queue would send it twice.
    void secondProgramOnTheSameDatabaseStops()
    {
        // A folder of its own, so that no other test's program shares the
        // database's lock.
        QTemporaryDir folder;
        const QString program = folder.filePath(QStringLiteral("Pellora"));
        QVERIFY(QFile::copy(QStringLiteral(PELLORA_PROGRAM), program));
        QVERIFY(QFile::setPermissions(program, QFile::permissions(QStringLiteral(PELLORA_PROGRAM))));
        QProcess first;
        first.start(program, {});
        QVERIFY(first.waitForStarted());
        QTest::qWait(700);
        QCOMPARE(first.state(), QProcess::Running);

        QTemporaryDir runtime;
        QVERIFY(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        QProcess second;
        second.setProcessEnvironment(environment);
        second.start(program, {});
        QVERIFY(second.waitForStarted());
        QByteArray told;
        QDeadlineTimer deadline(10000);
        while (!told.contains("Another Pellora is working on") && second.state() == QProcess::Running
               && !deadline.hasExpired()) {
            second.waitForReadyRead(100);
            told += second.readAllStandardError();
        }
        QVERIFY2(told.contains("Another Pellora is working on"), told.constData());
        QVERIFY(told.contains(QDir::toNativeSeparators(folder.filePath(QStringLiteral("sms.mdb"))).toUtf8()));
        QCOMPARE(first.state(), QProcess::Running);
        second.kill();
        second.waitForFinished();
        first.kill();
        first.waitForFinished();
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
