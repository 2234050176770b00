#pragma once

#include "base/app/clock.h"
#include "base/data/db_connection.h"
#include "base/device/gsm_device.h"
#include "widgets/app/app_context.h"
#include "widgets/app/window_host.h"

#include <QMdiArea>
#include <QWidget>

#include <functional>
#include <memory>

// What the window benchmarks stand on: a main window with its MDI area and
// the host of its child windows, no device, the system clock, and the
// context every window is handed, on the benchmark's database. The main
// window is shown.
class BenchWindows {
public:
    using DialogsFor = std::function<std::unique_ptr<Dialogs>(QWidget*)>;

    BenchWindows(DbConnection& db, DialogsFor dialogsFor, int width = 1400, int height = 900)
        : m_area(new QMdiArea(&m_main)), m_host(&m_main, m_area)
    {
        m_main.resize(width, height);
        m_area->setGeometry(0, 0, width, height);
        context.db = &db;
        context.dialogsFor = std::move(dialogsFor);
        context.devices = &m_devices;
        context.host = &m_host;
        context.clock = &m_clock;
        m_main.show();
    }
    ~BenchWindows() { m_host.closeAll(); }

    MdiWindowHost& host() { return m_host; }
    AppContext context;

private:
    DeviceProvider m_devices{[] { return std::unique_ptr<GsmDevice>(); }};
    SystemClock m_clock;
    QWidget m_main;
    QMdiArea* m_area;
    MdiWindowHost m_host;
};
