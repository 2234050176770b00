#pragma once

#include "base/app/app_log.h"
#include "widgets/app/app_context.h"

#include <QMainWindow>

#include <memory>

class Dialogs;
class MdiWindowHost;
class PageOpener;
class QLabel;
class QMdiArea;
class QSystemTrayIcon;
class Ribbon;

// The main window: the frame that holds every child window, with the ribbon.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // The window's form name, its objectName().
    static constexpr char FormName[] = "Main1";

    explicit MainWindow(AppContext& context, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The load: database (and the send journal settled), size, tray text,
    // log, ribbon, in this order; a failure shows StandardErrorBox and skips
    // the remaining steps.
    void MDIForm_Load();
    // Reads the send journal and moves the messages it knows as sent to their
    // histories; tells of a damaged or unreadable journal in a box.
    void SettleSendJournal();
    void OpenLogFile();
    void CreateRbar();

    // The command of a ribbon control.
    void DispatchCommand(int commandId);

    // What a window closed meanwhile could not show: shown in the main
    // window's status bar ("OutcomeLine") and written to the log.
    void tellOutcome(const QString& text);
    QLabel* outcomeLine() const { return m_outcome; }

    QMdiArea* workspace() const { return m_area; }
    Ribbon* ribbon() const { return m_ribbon; }
    AppLog& log() { return m_log; }
    QString DbPath() const { return m_dbPath; }
    QString DbConnectString() const;

    // The product's web address and the help topic.
    static QString webSiteAddress();
    static QString helpTopicPath();
    // What opens the help in the browser (tests name another opener).
    PageOpener* pageOpener() const { return m_pages; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void MDIForm_Unload();

    AppContext& m_context;
    // The main window's own boxes (the load, the journal, Exit, the help).
    std::unique_ptr<Dialogs> m_dialogs;
    QMdiArea* m_area = nullptr;
    std::unique_ptr<MdiWindowHost> m_host;
    Ribbon* m_ribbon = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    PageOpener* m_pages = nullptr;
    QLabel* m_outcome = nullptr;
    AppLog m_log;
    QString m_dbPath;
    bool m_unloaded = false;
};
