#pragma once

#include "base/device/gsm_device.h"
#include "base/outbox/send_journal.h"
#include "support/fake_clock.h"
#include "support/fake_dialogs.h"
#include "support/fake_gsm_device.h"
#include "support/test_database.h"
#include "widgets/app/app_context.h"
#include "widgets/app/window_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// What every window test stands on: a main window with its workspace and
// window host, a fresh database (also the application folder), scripted
// dialogs, a clock that stands still and the fake device. Windows open
// through their ribbon commands, as in the program:
//
//     WindowHarness h;
//     h.client("Ann", "+447700900123", "Friends");
//     auto* window = h.open<ClientsWindow>(CommandId::Clients);
//     Press(window, ClientsWindow::AddButton);
//     QCOMPARE(h.dialogs.messageTexts(), ...);
//
// Settings go to the test's own folder (each CTest entry has one).
struct WindowHarness {
    WindowHarness();
    // The same on another device object (the real engine on the modem
    // simulator, for instance); fake then stays null.
    explicit WindowHarness(DeviceProvider::Factory factory);
    ~WindowHarness();
    WindowHarness(const WindowHarness&) = delete;
    WindowHarness& operator=(const WindowHarness&) = delete;

    TestDatabase t;
    SendJournal journal{t.db()};
    FakeDialogs dialogs;
    FakeClock clock;
    FakeGsmDevice* fake = nullptr; // made when first asked for
    DeviceProvider devices;
    QWidget main;
    QMdiArea* area = nullptr;
    std::unique_ptr<MdiWindowHost> host;
    AppContext context;

    // The one device object, as the windows get it.
    FakeGsmDevice& device();

    // Runs the command and returns the window of class W it opened (or
    // brought forward), nullptr when none.
    template <class W>
    W* open(int commandId)
    {
        runCommand(commandId);
        return find<W>();
    }
    // The open window of class W, or nullptr.
    template <class W>
    W* find() const
    {
        return qobject_cast<W*>(host->find(QString::fromLatin1(W::FormName)));
    }
    // Runs a command that opens a modal window: whileOpen runs with the
    // window once it is shown and must close it (or the test fails, never
    // hangs: the window is closed after it). Returns when the command has.
    template <class W>
    void openModal(int commandId, const std::function<void(W&)>& whileOpen)
    {
        runModal([this, commandId] { runCommand(commandId); },
                 [whileOpen](QWidget* modal) {
                     auto* window = qobject_cast<W*>(modal);
                     QVERIFY2(window, "the command opened no modal window of that class");
                     whileOpen(*window);
                 });
    }
    // The same for a modal window opened by start (a button of another window).
    void runModal(const std::function<void()>& start, const std::function<void(QWidget*)>& whileOpen);

    void runCommand(int commandId);

    // Fixture rows.
    void group(const QString& name, const QString& remark = QString());
    void client(const QString& name, const QString& phone, const QString& group);
    QString scalar(const QString& sql, const QVariantList& params = {});
};

// A control of the window by its given name; warns when there is none.
template <class T>
T* Child(QWidget* window, const QString& name)
{
    T* child = window->findChild<T*>(name);
    if (!child)
        qWarning("no child %s", qPrintable(name));
    return child;
}

// Replaces a line's text as the operator does: select all, then type.
void TypeInto(QLineEdit* edit, const QString& text);

// The caption of a button, or "<missing NAME>".
QString Caption(QWidget* window, const QString& buttonName);

// Clicks an enabled button; fails the test when it is missing or disabled.
void Press(QWidget* window, const QString& buttonName);
