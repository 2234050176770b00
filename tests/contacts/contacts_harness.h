/*
 * Sets up what a contacts window needs to open in a test, and offers small helpers to work it by
 * object name. The context holds plain pointers to the database, dialogs, clock, devices and host
 * of the same harness, so a window must not outlive it. Windows open in a shown main window with
 * an MDI area. The helpers use real key presses and clicks.
 */
#pragma once

#include "widgets/app/app_context.h"
#include "widgets/app/window_host.h"
#include "base/device/gsm_device.h"
#include "support/fake_clock.h"
#include "support/fake_dialogs.h"
#include "support/test_database.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMdiArea>
#include <QTest>
#include <QWidget>
#include <memory>

// A main window with its workspace, a fresh database and scripted dialogs:
// what the contacts windows need to open as they do in the program.
struct ContactsHarness {
    // Declared first and so destroyed last, after everything that may still use the database.
    TestDatabase t;
    FakeDialogs dialogs;
    FakeClock clock;
    // The factory returns a null device, so a test on this harness must not need one.
    DeviceProvider devices{[] { return std::unique_ptr<GsmDevice>(); }};
    QWidget main;
    // Owned by main through the Qt parent, so it is not deleted here.
    QMdiArea* area = nullptr;
    std::unique_ptr<MdiWindowHost> host;
    AppContext context;

    ContactsHarness()
    {
        main.resize(1400, 900);
        area = new QMdiArea(&main);
        area->setGeometry(0, 0, 1400, 900);
        host = std::make_unique<MdiWindowHost>(&main, area);
        context.db = &t.db();
        context.dialogs = &dialogs;
        context.clock = &clock;
        context.devices = &devices;
        context.host = host.get();
        main.show();
    }
    // Closes the windows while the members they point to are still alive.
    ~ContactsHarness() { host->closeAll(); }

    void group(const QString& name) { t.exec("INSERT INTO GroupF (gname) VALUES (?)", {name}); }
    void client(const QString& name, const QString& phone, const QString& group)
    {
        t.exec("INSERT INTO Person (Pname, Ptel, PGroup) VALUES (?, ?, ?)", {name, phone, group});
    }
    QString scalar(const QString& sql, const QVariantList& params = {})
    {
        return t.db().scalar(sql, params).toString();
    }
};

template <class T>
T* Child(QWidget* window, const QString& name)
{
    T* child = window->findChild<T*>(name);
    if (!child)
        qWarning("no child %s", qPrintable(name));
    return child;
}

// Replaces a line's text as the operator does: select all, then type.
inline void TypeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    // Backspace removes the selection, so an empty text leaves the line empty. Key events pass
    // through the line's own input filter, which setText would not.
    QTest::keyClick(edit, Qt::Key_Backspace);
    if (!text.isEmpty())
        QTest::keyClicks(edit, text);
}

inline QString Caption(QWidget* window, const QString& buttonName)
{
    auto* button = window->findChild<QAbstractButton*>(buttonName);
    // A missing button gives a marker text, so the failed comparison shows its name.
    return button ? button->text() : QStringLiteral("<missing %1>").arg(buttonName);
}

inline void Press(QWidget* window, const QString& buttonName)
{
    auto* button = window->findChild<QAbstractButton*>(buttonName);
    QVERIFY2(button, qPrintable(buttonName));
    // click() does nothing on a disabled button, so this would otherwise pass unnoticed. A failure
    // returns from Press only, and the calling test goes on.
    QVERIFY2(button->isEnabled(), qPrintable(buttonName + " is disabled"));
    button->click();
}
