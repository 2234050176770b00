#include "base/app/app_folder.h"
#include "base/app/yield.h"
#include "base/data/db_connection.h"
#include "base/data/schema_maker.h"
#include "base/device/gsm_device.h"
#include "shell/main_window.h"
#include "shell/ribbon.h"
#include "shell/startup_window.h"
#include "support/fake_clock.h"
#include "support/fake_dialogs.h"
#include "widgets/app/app_context.h"
#include "widgets/app/pellora_window.h"
#include "widgets/app/window_open.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

namespace {

class ProbeWindow : public PelloraWindow {
    Q_OBJECT
public:
    static constexpr char FormName[] = "ProbeWindow";
    explicit ProbeWindow(AppContext& context) : PelloraWindow(context) { resize(200, 100); }
    void Load() override {}
};

struct Harness {
    QTemporaryDir dir;
    FakeDialogs dialogs;
    FakeClock clock{QDateTime(QDate(2026, 12, 21), QTime(9, 30))};
    DbConnection db;
    DeviceProvider devices{[] { return std::unique_ptr<GsmDevice>(); }};
    AppContext context;

    Harness()
    {
        SetApplicationFolderForTesting(dir.path());
        CreateEmptyDatabase(dir.filePath(QStringLiteral("sms.mdb")));
        context.db = &db;
        context.dialogsFor = [this](QWidget* window) { return dialogs.boundTo(window); };
        context.clock = &clock;
        context.devices = &devices;
    }
    ~Harness() { SetApplicationFolderForTesting(QString()); }
};

} // namespace

// The main window's frame of the run: where children go, its bars, its end.
class TestShell : public QObject {
    Q_OBJECT
private slots:
    // A child goes 100 twips right of and 200 twips below the main window's
    // own corner, wherever the main window stands.
    void childPlacedFromTheMainWindowsCorner_data()
    {
        QTest::addColumn<QPoint>("mainAt");
        QTest::newRow("at the screen's corner") << QPoint(0, 0);
        QTest::newRow("moved right and down") << QPoint(300, 150);
    }
    void childPlacedFromTheMainWindowsCorner()
    {
        QFETCH(QPoint, mainAt);
        Harness h;
        MainWindow main(h.context);
        main.resize(900, 700);
        main.move(mainAt);
        main.show();
        main.MDIForm_Load();
        QTRY_COMPARE(main.frameGeometry().topLeft(), mainAt);
        OpenWindow<ProbeWindow>(h.context, WindowFrame::Child);
        QCOMPARE(main.workspace()->subWindowList().size(), 1);
        // 100 and 200 twips are 7 and 13 pixels at 96 dpi.
        QCOMPARE(main.workspace()->subWindowList().first()->pos(), mainAt + QPoint(7, 13));
    }

    void quickAccessIconsAreTheRibbonsSize()
    {
        Harness h;
        MainWindow main(h.context);
        main.MDIForm_Load();
        QVERIFY(main.ribbon());
        QCOMPARE(main.ribbon()->quickAccessBar()->iconSize(), QSize(32, 32));
    }

    // The end of one main window's run stops the operations of that run, not
    // those of the next (a later test in the same process).
    void applicationEndingLastsOneRun()
    {
        {
            Harness h;
            MainWindow main(h.context);
            main.show();
            main.MDIForm_Load();
            main.close();
            QVERIFY(ApplicationEnding());
        }
        QVERIFY(!ApplicationEnding());
        QObject owner;
        OperationState state(&owner);
        OperationScope scope(state);
        QVERIFY(YieldToEvents(state));
    }

    // The start-up window counts its second with a precise timer from the
    // moment its picture is on the screen, then hands over once.
    void splashCountsFromItsFirstPaint()
    {
        int shown = 0;
        auto* flash = new StartupWindow([&] { ++shown; });
        flash->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<StartupWindow> watched(flash);
        QTimer* timer = flash->timer();
        QCOMPARE(timer->interval(), 1000);
        QVERIFY(timer->isSingleShot());
        QCOMPARE(timer->timerType(), Qt::PreciseTimer);
        QVERIFY(!timer->isActive()); // not before it is shown
        flash->show();
        QVERIFY(QTest::qWaitForWindowExposed(flash));
        QVERIFY(timer->isActive());
        QTRY_COMPARE_WITH_TIMEOUT(shown, 1, 5000);
        QVERIFY(watched.isNull() || !watched->isVisible());
        QTest::qWait(50);
        QCOMPARE(shown, 1);
    }
};

QTEST_MAIN(TestShell)
#include "test_shell.moc"
