#pragma once

#include "base/outbox/due.h"
#include "base/outbox/send_session.h"
#include "widgets/app/pellora_window.h"

#include <QDateTime>
#include <QString>

#include <memory>

class GridBrowseView;
class OutboxSendQueue;
class QLabel;
class QPushButton;
class QTextEdit;
class QTimer;
class RowSet;

// The outbox window: the queued messages as they were when it opened, sent
// by hand ("Manual Send") or automatically every AutomaticTimer minutes (as
// read when it opened) while "Automatic Send" is on.
class OutboxWindow : public PelloraWindow, private SendSessionView {
    Q_OBJECT
public:
    // The window's form name: its objectName() and its key among the open
    // windows.
    static constexpr char FormName[] = "OutBox1";

    // The form names of its buttons (their objectName()), also for tests to
    // press them by.
    static constexpr char ManualSendButton[] = "PushButton1";
    static constexpr char AutomaticSendButton[] = "PushButton6";
    static constexpr char StopButton[] = "PushButton2";
    static constexpr char DeleteButton[] = "PushButton3";
    static constexpr char CloseButton[] = "PushButton4";

    explicit OutboxWindow(AppContext& context, QWidget* parent = nullptr);
    ~OutboxWindow() override;

    // Lists OutBoxSMS, obtains the device, reads AutomaticTimer and places
    // the window.
    void Load() override;

    // The send session over the rows listed now; returns when it has ended.
    // A call while a session runs does nothing. Rows whose outcome is
    // unknown are not sent: "Manual Send" asks about them first.
    void RunOutboxSession();

    // The handlers of the buttons and the timer.
    void manualSendPressed();
    void automaticTogglePressed();
    void stopPressed();
    void deletePressed();
    void timerTick();

    RowSet& rows() const { return *m_rows; }
    bool sessionRunning() const { return m_session.running(); }
    bool stopRequested() const { return m_stopRequested; }
    QDateTime lastAutoStart() const { return m_autoSend.lastStart(); }
    bool automaticOn() const { return m_autoSend.on(); }
    qint16 autoSendInterval() const { return m_autoSend.interval(); }

    // While automatic sending is on, its toggle ("Stop Send") acts during a
    // device wait as Stop does.
    DeviceCallInput inputDuringDeviceCall(const QObject* target) const override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // SendSessionView
    QList<QVariant> listedKeys() const override;
    void showStatus(const QString& text) override;
    void showDetails(const QString& text) override;
    void showValues(const QString& encoding, const QString& characters, const QString& options) override;
    void showWarning(const QString& text) override;
    void loopStarted() override;
    void loopEnded() override;
    void rowLeft(const QVariant& key) override;

    // Enables "Manual Send", "Delete" and "Close" together.
    void setRowButtonsEnabled(bool enabled);

    QPushButton* m_manualButton = nullptr;
    QPushButton* m_toggleButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    RowSet* m_rows = nullptr;
    GridBrowseView* m_list = nullptr;
    QTextEdit* m_details = nullptr;
    QLabel* m_encoding = nullptr;
    QLabel* m_characters = nullptr;
    QLabel* m_options = nullptr;
    QLabel* m_status = nullptr;
    QTimer* m_timer = nullptr;

    std::unique_ptr<OutboxSendQueue> m_queue;
    SendSession m_session;
    bool m_stopRequested = false;
    AutoSendState m_autoSend;
    bool m_deviceObtained = false;
    // The warning box comes once per opening; later ones go to the status line.
    bool m_warned = false;
};
