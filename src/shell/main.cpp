/*
 * Starts the program: takes the single-instance lock, fills the shared context and lets the splash
 * window open the main window from inside the event loop. The context and the splash callback hold
 * references to locals of main(), so these must outlive app.exec(). The device is only described
 * here; its factory runs at the first device() call.
 */
#include "base/app/clock.h"
#include "base/app/product.h"
#include "base/app/single_instance.h"
#include "base/data/db_connection.h"
#include "base/device/device_factory.h"
#include "base/device/gsm_device.h"
#include "shell/flash.h"
#include "shell/main_window.h"
#include "widgets/app/app_context.h"
#include "widgets/app/qt_dialogs.h"

#include <QApplication>
#include <QPointer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppTitle());
    QApplication::setOrganizationName(AppTitle());

    // A second start ends at once, silently.
    SingleInstance instance;
    if (!instance.acquire())
        return 0;

    QtDialogs dialogs;
    SystemClock clock;
    DbConnection db;
    DeviceProvider devices([&dialogs] { return CreateSerialGsmDevice(&dialogs); });
    AppContext context;
    context.db = &db;
    context.dialogs = &dialogs;
    context.clock = &clock;
    context.devices = &devices;

    QPointer<Main1> main;
    Flash* flash = new Flash([&] {
        main = new Main1(context);
        main->setAttribute(Qt::WA_DeleteOnClose);
        main->showMaximized();
        main->MDIForm_Load();
    });
    flash->setAttribute(Qt::WA_DeleteOnClose);
    flash->show();

    const int rc = app.exec();
    // A main window that closed has deleted itself and the QPointer is null, making this a no-op.
    // Otherwise it must go before the releases, because its destructor still uses the context's
    // database and devices.
    delete main.data();
    devices.release();
    db.release();
    return rc;
}
