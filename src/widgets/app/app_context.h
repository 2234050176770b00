#pragma once

#include "base/records/xls_reader.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class ClientListSource;
class Clock;
class DbConnection;
class Dialogs;
class GsmDevice;
class SendJournal;
class WindowHost;

// Where the client-list exports take their rows from: nowhere until the
// clients window's "Export Clients List" has been pressed in this run, its
// list from then on.
enum class ExportOrigin { None, ClientsList };

// The few values that several windows share: captured as text when chosen.
struct SharedSelections {
    QString SelectedGroupName;
    QString SelectedClientName;
    QString SelectedClientPhone;
    ExportOrigin ExportSource = ExportOrigin::None;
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

// Makes the Dialogs bound to a window: the window is the parent of every
// box shown through them. The program's make QtDialogs; tests' record.
using DialogsFactory = std::function<std::unique_ptr<Dialogs>(QWidget* window)>;

// Handed to every window: its only way to the database, the dialogs, the
// clock, the device, the workbook reader and the other windows.
struct AppContext {
    DbConnection* db = nullptr;
    // Each window gets its own Dialogs from here (PelloraWindow::dialogs()).
    DialogsFactory dialogsFor;
    Clock* clock = nullptr;
    DeviceProvider* devices = nullptr;
    // The send journal of the database (base/outbox/send_journal.h).
    SendJournal* journal = nullptr;
    WindowHost* host = nullptr;
    // The helper that reads the workbooks the import opens (by default the
    // one beside the program).
    XlsReaderProgram workbookReader;
    SharedSelections shared;
    // The clients window's list while that window is open (the exports
    // read their client rows from it), else null.
    QPointer<ClientListSource> clientList;
    // Values a window keeps outside its controls from one opening to the
    // next within a run (a header-sort direction), by "Window/Name".
    QHash<QString, QVariant> keptValues;
};
