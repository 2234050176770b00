#pragma once

// What the tests of the device settings window and of its test console stand
// on: the window opened through its command, on the fake device or on the
// real engine over the modem simulator, and its controls found by name.

#include "base/device/at_gsm_device.h"
#include "base/settings/settings_store.h"
#include "support/fake_dialogs.h"
#include "support/modem_sim_process.h"
#include "support/window_harness.h"
#include "widgets/app/choice_list.h"
#include "widgets/app/command_ids.h"
#include "widgets/device/device_settings_window.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>

inline const QString Missing = QStringLiteral("<missing>");

// A device setting as stored, or Missing.
inline QString Stored(const QString& key)
{
    return ReadSetting(SettingsSection::SMSCore, key, Missing);
}

inline void Store(const QString& key, const QString& value)
{
    WriteSetting(SettingsSection::SMSCore, key, value);
}

// The labels of the "Device Information" tab that show what the device says.
inline const QStringList InformationLabels{"lblManufacturer", "lblModel",   "lblRevision", "lblIMEI",
                                           "lblIMSI",         "lblBattery", "lblOwnNum"};

// The controls of an open settings window by their names.
struct SettingsControls {
    QPointer<DeviceSettingsWindow> window;

    template <class T>
    T* get(const char* name) const
    {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    QLineEdit* edit(const char* name) const { return get<QLineEdit>(name); }
    ChoiceList* list(const char* name) const { return get<ChoiceList>(name); }
    QPushButton* button(const char* name) const { return get<QPushButton>(name); }
    QLabel* label(const char* name) const { return get<QLabel>(name); }
    void choose(const char* name, const QString& text) const
    {
        ChoiceList* l = list(name);
        const int index = l->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        l->setCurrentIndex(index);
    }
    void click(const char* name) const { button(name)->click(); }
    QTreeWidget* inbox() const { return get<QTreeWidget>("lstInbox"); }
    QStringList inboxRows() const
    {
        QStringList rows;
        for (int i = 0; i < inbox()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = inbox()->topLevelItem(i);
            rows.append(item->text(0) + QLatin1Char('|') + item->text(1));
        }
        return rows;
    }
};

// The settings window opened through its command, on the fake device.
struct SettingsHarness : WindowHarness, SettingsControls {
    SettingsHarness() { clock.set(QDateTime(QDate(2025, 3, 14), QTime(9, 0))); }

    DeviceSettingsWindow& open()
    {
        window = WindowHarness::open<DeviceSettingsWindow>(CommandId::Setting);
        return *window;
    }
    // Every box shown so far, as "title|text".
    QStringList boxes() const
    {
        QStringList out;
        for (const FakeDialogs::Call& call : dialogs.calls)
            out.append(call.title + QLatin1Char('|') + call.text);
        return out;
    }
};

// The window on the real device object, talking to the modem simulator.
struct SimSettingsHarness : WindowHarness, SettingsControls {
    SimSettingsHarness() : WindowHarness([] { return std::make_unique<AtGsmDevice>(); })
    {
        clock.set(QDateTime(QDate(2026, 3, 20), QTime(9, 0)));
    }
    ModemSimProcess sim;

    // Starts the simulator, stores its port and opens the window.
    bool start()
    {
        if (!sim.start())
            return false;
        Store(QStringLiteral("Port"), sim.devicePath());
        Store(QStringLiteral("SMSC"), QString());
        window = open<DeviceSettingsWindow>(CommandId::Setting);
        return window != nullptr;
    }
};

// How many times the handler of button yields to the event loop: a probe
// that re-posts itself runs once per yield.
inline int YieldsOfButton(SettingsHarness& h, const char* button)
{
    int runs = 0;
    bool armed = true;
    std::function<void()> probe = [&] {
        if (!armed)
            return;
        ++runs;
        QMetaObject::invokeMethod(h.window.data(), probe, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(h.window.data(), probe, Qt::QueuedConnection);
    h.click(button);
    armed = false;
    QCoreApplication::processEvents();
    return runs;
}

// The columns of a table of keys typed into a box or a list of the window:
// the control's name, a key (0: the text is typed instead), the text, and
// whether what the control holds changes.
inline void KeyFilterColumns()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("changes");
}

// Runs the current row of such a table on a freshly opened window.
inline void CheckKeyFilterRow()
{
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(QString, typed);
    QFETCH(bool, changes);
    SettingsHarness h;
    h.open();
    QWidget* widget = h.window->findChild<QWidget*>(control);
    QVERIFY2(widget, qPrintable(control));
    auto state = [widget] {
        if (auto* list = qobject_cast<ChoiceList*>(widget))
            return QString::number(list->currentIndex()) + list->text();
        return qobject_cast<QLineEdit*>(widget)->text();
    };
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(QStringLiteral("12"));
        edit->setCursorPosition(2);
    }
    const QString before = state();
    if (key)
        QTest::keyClick(widget, Qt::Key(key));
    else
        QTest::keyClicks(widget, typed);
    QCOMPARE(state() != before, changes);
}
