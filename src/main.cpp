/*
 * Starts the program: the single-instance check comes before any window or service, then the
 * services are gathered in the context, and the main window is created by the callback given to
 * Flash.
 */
#include "app/app_context.h"
#include "app/clock.h"
#include "app/flash.h"
#include "app/main1.h"
#include "app/qt_dialogs.h"
#include "app/single_instance.h"
#include "data/db_connection.h"
#include "device/device_factory.h"
#include "device/gsm_device.h"

#include <QApplication>
#include <QPointer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pellora"));
    QApplication::setOrganizationName(QStringLiteral("Pellora"));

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
    // The window goes first, while the devices and database its context points to are still
    // usable. If closing already deleted it, the QPointer is null and this does nothing.
    delete main.data();
    devices.release();
    db.release();
    return rc;
}
