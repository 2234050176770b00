#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class Clock;
class DbConnection;
class Dialogs;
class GsmDevice;
class WindowHost;

// The few values that several windows share: captured as text when chosen.
struct SharedSelections {
    QString SelectedGroupName;
    QString SelectedClientName;
    QString SelectedClientPhone;
    int ExportSource = 0;
    // The clients window's grid while the export or report window uses it.
    QPointer<QWidget> ExportGrid;
    qint16 AutoSendInterval = 5;
};

// Creates the one device object when the first window asks for it and keeps
// it for the rest of the run; windows never release it.
class DeviceProvider {
public:
    using Factory = std::function<std::unique_ptr<GsmDevice>()>;
    explicit DeviceProvider(Factory factory);
    ~DeviceProvider();

    GsmDevice& device();
    bool created() const { return m_device != nullptr; }
    // Called once, when the program ends.
    void release();

private:
    Factory m_factory;
    std::unique_ptr<GsmDevice> m_device;
};

// Handed to every window: its only way to the database, the dialogs, the
// clock, the device and the other windows.
struct AppContext {
    DbConnection* db = nullptr;
    Dialogs* dialogs = nullptr;
    Clock* clock = nullptr;
    DeviceProvider* devices = nullptr;
    WindowHost* host = nullptr;
    SharedSelections shared;
    // Values a window keeps outside its controls from one opening to the
    // next within a run (a header-sort direction), by "Window/Name".
    QHash<QString, QVariant> keptValues;
};
