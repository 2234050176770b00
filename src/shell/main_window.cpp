#include "shell/main_window.h"

#include "base/app/app_folder.h"
#include "base/app/clock.h"
#include "base/app/dialogs.h"
#include "base/app/error_record.h"
#include "base/app/notice.h"
#include "base/app/page_opener.h"
#include "base/app/product.h"
#include "base/app/yield.h"
#include "base/data/db_connection.h"
#include "base/inbox/reply_send_queue.h"
#include "base/outbox/held_rows.h"
#include "base/outbox/outbox_send_queue.h"
#include "base/outbox/send_journal.h"
#include "shell/commands.h"
#include "shell/ribbon.h"
#include "widgets/app/form_controls.h"
#include "widgets/app/window_host.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QScreen>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

namespace {

// The host that also runs ribbon commands for windows that open others.
class MainHost : public MdiWindowHost {
public:
    MainHost(MainWindow* main, QMdiArea* area) : MdiWindowHost(main, area), m_main(main) {}
    void dispatch(int commandId) override { m_main->DispatchCommand(commandId); }
    void tellOutcome(const QString& text) override
    {
        MdiWindowHost::tellOutcome(text);
        m_main->tellOutcome(text);
    }

private:
    MainWindow* m_main;
};

} // namespace

MainWindow::MainWindow(AppContext& context, QWidget* parent)
    : QMainWindow(parent), m_context(context), m_dialogs(context.dialogsFor(this))
{
    setObjectName(QLatin1String(FormName));
    setWindowTitle(AppTitle());
    setWindowIcon(QIcon(QStringLiteral(":/resources/icons/app.svg")));
    m_area = new QMdiArea(this);
    m_area->setObjectName(QStringLiteral("Workspace"));
    m_area->setAccessibleName(QStringLiteral("Workspace"));
    m_area->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(m_area);
    m_host = std::make_unique<MainHost>(this, m_area);
    m_context.host = m_host.get();
    m_pages = new PageOpener(this);
    connect(m_pages, &PageOpener::failed, this, [this](const Notice& notice) { ShowNotice(*m_dialogs, notice); });
}

MainWindow::~MainWindow()
{
    MDIForm_Unload();
    if (m_context.host == m_host.get())
        m_context.host = nullptr;
    // The end of this run is over: its windows are gone and their operations
    // have returned. A later main window (a test in the same process) starts
    // a run of its own.
    SetApplicationEnding(false);
}

void MainWindow::tellOutcome(const QString& text)
{
    if (!m_outcome) {
        m_outcome = FormControls::PlainLabel(this, "OutcomeLine", QRect(), QStringLiteral("Outcome"));
        m_outcome->setWordWrap(true);
        statusBar()->addWidget(m_outcome, 1);
    }
    m_outcome->setText(text);
    m_log.writeLine(m_context.clock->now(), text);
}

QString MainWindow::DbConnectString() const
{
    return m_context.db ? m_context.db->connectString() : QString();
}

QString MainWindow::webSiteAddress()
{
    return QString::fromLatin1(WebSiteAddress);
}

QString MainWindow::helpTopicPath()
{
    // The help lies beside the program, also when the data live elsewhere.
    return QDir(ProgramFolder()).filePath(QStringLiteral("help/Overview.htm"));
}

void MainWindow::MDIForm_Load()
{
    try {
        // 1 to 3: the database.
        m_dbPath = QDir(ApplicationFolder()).filePath(QStringLiteral("sms.mdb"));
        m_context.db->open(m_dbPath);
        SettleSendJournal();
        // 4: the screen's size.
        if (QScreen* screen = QGuiApplication::primaryScreen())
            resize(screen->size());
        // 5: the tray text, where the desktop has a tray.
        if (QSystemTrayIcon::isSystemTrayAvailable()) {
            m_tray = new QSystemTrayIcon(windowIcon(), this);
            m_tray->setToolTip(AppTitle());
            m_tray->show();
        }
        // 6 and 7: the log.
        OpenLogFile();
        if (m_log.LogFileOpen() && !m_log.writeStartLine(m_context.clock->now()))
            throw AppError(75, QStringLiteral("Path/File access error"));
        // 8 and 9: the ribbon with its 32 x 32 icons.
        CreateRbar();
    } catch (const AppError& error) {
        StandardErrorBox(*m_dialogs, error.record());
    }
}

void MainWindow::SettleSendJournal()
{
    if (!m_context.journal)
        return;
    QString why;
    if (!m_context.journal->load(&why)) {
        m_dialogs->message(AppTitle(),
                           QStringLiteral("The send journal cannot be read: %1. No message is sent until it "
                                          "can be.")
                               .arg(why),
                           DialogIcon::Warning);
        return;
    }
    if (const QString notice = m_context.journal->takeNotice(); !notice.isEmpty())
        m_dialogs->message(AppTitle(), notice, DialogIcon::Warning);
    // Messages sent before the program stopped, not yet in the history, are
    // moved now; should a move fail, the next session tries it again.
    try {
        OutboxSendQueue outbox(*m_context.db);
        ReplySendQueue replies(*m_context.db);
        SettleJournal(*m_context.journal, outbox);
        SettleJournal(*m_context.journal, replies);
        m_context.journal->compact(true);
    } catch (const AppError&) {
    }
}

void MainWindow::OpenLogFile()
{
    m_log.OpenLogFile(QDir(ApplicationFolder()).filePath(AppLog::fileName()));
}

void MainWindow::CreateRbar()
{
    m_ribbon = new Ribbon(this);
    m_ribbon->build(MainRibbonLayout());
    connect(m_ribbon, &Ribbon::commandExecuted, this, &MainWindow::DispatchCommand);
    setMenuWidget(m_ribbon);
}

void MainWindow::DispatchCommand(int commandId)
{
    switch (commandId) {
    case CommandId::Help:
        // Our help is a small set of pages beside the program, shown in the
        // web browser; a machine without one says so in a box.
        m_pages->open(helpTopicPath());
        return;
    case CommandId::VisitWebSite:
        // The same way as the help, and told the same way when it fails.
        m_pages->openAddress(webSiteAddress());
        return;
    case CommandId::Exit:
        if (m_dialogs->question(QStringLiteral("Exit Program"), QStringLiteral("Do You Want To Exit"),
                                DialogIcon::Question, DialogAnswer::No)
            == DialogAnswer::Yes)
            close();
        return;
    default: OpenWindowForCommand(commandId, m_context); return;
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    MDIForm_Unload();
    event->accept();
    QMainWindow::closeEvent(event);
}

void MainWindow::MDIForm_Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    // Running operations stop at their next yield.
    SetApplicationEnding(true);
    if (m_host)
        m_host->closeAll();
    m_log.close();
    if (m_context.db)
        m_context.db->release();
    if (m_context.devices)
        m_context.devices->release();
    if (m_tray)
        m_tray->hide();
}
