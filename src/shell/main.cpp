#include "base/app/app_folder.h"
#include "base/app/clock.h"
#include "base/app/dialogs.h"
#include "base/app/product.h"
#include "base/app/single_instance.h"
#include "base/data/db_connection.h"
#include "base/device/device_factory.h"
#include "base/device/gsm_device.h"
#include "base/outbox/send_journal.h"
#include "shell/main_window.h"
#include "shell/startup_window.h"
#include "widgets/app/app_context.h"
#include "widgets/app/qt_dialogs.h"

#include <QApplication>
#include <QPointer>

#include <memory>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace {

// The process holds the SIM PIN for moments and the operator's clients and
// messages all the time: no core image of it is ever written, and other
// processes of the user cannot read its memory.
void ForbidCoreImages()
{
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

} // namespace

int main(int argc, char** argv)
{
    ForbidCoreImages();
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppTitle());
    QApplication::setOrganizationName(AppTitle());

    // A second start ends at once, silently. A lock that cannot be made
    // (no folder for it) keeps nobody from starting: the database's lock
    // below still keeps two programs off one database.
    SingleInstance instance;
    if (!instance.acquire() && instance.heldByAnother())
        return 0;

    // The boxes shown before the main window exists have no window.
    QtDialogs dialogs;
    // Another program on the same database (another user, another runtime
    // folder) would send the same queue: this one says so and stops.
    const QString database = ApplicationFile(QStringLiteral("sms.mdb"));
    SingleInstance databaseLock(SingleInstance::DatabaseLockPath(database));
    // A lock that cannot be made (no such folder yet) leaves the start to
    // say that there is no database.
    if (!databaseLock.acquire() && databaseLock.heldByAnother()) {
        const QString text = databaseLock.databaseHeldText(database);
        qWarning("%s", qPrintable(text));
        dialogs.message(AppTitle(), text, DialogIcon::Warning);
        return 1;
    }
    SystemClock clock;
    DbConnection db;
    SendJournal journal(db);
    DeviceProvider devices([] { return CreateSerialGsmDevice(); });
    AppContext context;
    context.db = &db;
    context.dialogsFor = [](QWidget* window) { return std::make_unique<QtDialogs>(window); };
    context.clock = &clock;
    context.devices = &devices;
    context.journal = &journal;

    QPointer<MainWindow> main;
    StartupWindow* flash = new StartupWindow([&] {
        main = new MainWindow(context);
        main->setAttribute(Qt::WA_DeleteOnClose);
        main->showMaximized();
        main->MDIForm_Load();
    });
    flash->setAttribute(Qt::WA_DeleteOnClose);
    flash->show();

    const int rc = app.exec();
    delete main.data();
    devices.release();
    db.release();
    return rc;
}
