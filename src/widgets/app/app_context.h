#pragma once

#include "base/records/xls_reader.h"

#include <QPointer>
#include <QWidget>

#include <any>
#include <functional>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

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

// What windows that do not open each other share: the clients window's list
// for the client-list exports of the export window and of the outbox
// report. A window that opens another hands it its values through
// OpenWindow instead (widgets/app/window_open.h).
struct SharedBetweenWindows {
    // Set by the clients window's "Export Clients List"; the exports of the
    // whole client list run only once it is.
    ExportOrigin ExportSource = ExportOrigin::None;
    // The clients window's list while that window is open (the exports read
    // their client rows from it), else null.
    QPointer<ClientListSource> clientsList;
};

// What windows keep outside their controls from one opening to the next
// within a run (a header-sort direction): one W::Kept for each window class
// W that declares one, made at its first opening. Each window reaches only
// its own, by its class.
class KeptAcrossOpenings {
public:
    template <class W>
    typename W::Kept& of()
    {
        std::any& kept = m_kept[std::type_index(typeid(W))];
        if (!kept.has_value())
            kept = typename W::Kept{};
        return *std::any_cast<typename W::Kept>(&kept);
    }

private:
    // Node-based: a window's record stays where it is as others are added.
    std::unordered_map<std::type_index, std::any> m_kept;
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
// clock, the device, the workbook reader, the other windows, what windows
// share and what each keeps between its openings.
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
    SharedBetweenWindows shared;
    KeptAcrossOpenings kept;
};
