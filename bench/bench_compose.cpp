// Queues 10,000 Send List rows with a two-placeholder text and prints rows
// per second: the composer's queue step alone (plan and one transaction that
// writes the rows and takes the Send List rows off), and the whole
// "Send To OutBox" click of the SMS composer window over the same list.
// Target: at least 50,000 rows a second.

#include "base/app/clock.h"
#include "base/browse/rowset.h"
#include "base/compose/outbox_plan.h"
#include "base/compose/send_list.h"
#include "base/data/db_connection.h"
#include "base/data/db_transaction.h"
#include "base/device/gsm_device.h"
#include "support/test_database.h"
#include "widgets/app/app_context.h"
#include "widgets/app/window_host.h"
#include "widgets/compose/sms_composer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QPushButton>

#include <cstdio>
#include <optional>

namespace {

constexpr int Rows = 10000;
const QString Text = QStringLiteral("Dear ~Name~, your card ~Field 1~ is ready for collection at the desk.");

void FillSendList(TestDatabase& t)
{
    DbTransaction transaction(t.db());
    DbStatement insert(t.db(),
                       QStringLiteral("INSERT INTO SendTemp (Pname, Ptel, PGroup, PField1) VALUES (?, ?, ?, ?)"));
    for (int i = 0; i < Rows; ++i)
        insert.run({QStringLiteral("Client %1").arg(i), QStringLiteral("+4477009%1").arg(i, 5, 10, QLatin1Char('0')),
                    QStringLiteral("Friends"), QStringLiteral("G-%1").arg(i)});
    transaction.commit();
}

void Report(const char* what, int rows, qint64 nanoseconds)
{
    const double seconds = nanoseconds / 1e9;
    std::printf("%s: %d rows in %.3f s: %.0f rows/s\n", what, rows, seconds, rows / seconds);
}

// A dialogs seam that answers nothing: the click must show no box.
class NoDialogs : public Dialogs {
public:
    int shown = 0;
    void message(QWidget*, const QString&, const QString& text, DialogIcon) override
    {
        ++shown;
        std::printf("unexpected box: %s\n", qPrintable(text));
    }
    DialogAnswer question(QWidget*, const QString&, const QString&, DialogIcon, DialogAnswer d) override { return d; }
    std::optional<QString> inputText(QWidget*, const QString&, const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    void printPreview(QWidget*, const QString&, const PagePainter&) override {}
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SystemClock clock;

    {
        TestDatabase t;
        FillSendList(t);
        RowSet list(t.db());
        SendList::ConfigureRowSet(list);
        list.load();
        QElapsedTimer timer;
        timer.start();
        ComposeInput input{SendList::RowsOf(list), Text, {}, clock.now()};
        const OutboxPlan plan = PlanSmsQueue(input, {});
        const qint64 planned = timer.nsecsElapsed();
        QList<qint64> keys;
        keys.reserve(input.sendList.size());
        for (const SendListRow& row : input.sendList)
            keys.append(row.key);
        QueueFromSendList(t.db(), plan, keys);
        const qint64 total = timer.nsecsElapsed();
        Report("plan (read the list, personalise)", Rows, planned);
        Report("queue step (plan, one transaction: rows in, Send List out)", Rows, total);
        std::printf("  queued %d, Send List left %d\n", t.count("OutBoxSMS"), t.count("SendTemp"));
    }
    {
        TestDatabase t;
        NoDialogs dialogs;
        DeviceProvider devices{[] { return std::unique_ptr<GsmDevice>(); }};
        QWidget main;
        main.resize(1200, 800);
        auto* area = new QMdiArea(&main);
        area->resize(1200, 800);
        MdiWindowHost host(&main, area);
        AppContext context;
        context.db = &t.db();
        context.dialogs = &dialogs;
        context.clock = &clock;
        context.devices = &devices;
        context.host = &host;
        auto* window = new MakeSMS1(context);
        host.frame(QStringLiteral("MakeSMS1"), window, WindowFrame{true, true});
        window->Load();
        FillSendList(t);
        window->sendList().load();
        window->sendList().fetchAll();
        window->editor()->setPlainText(Text);
        QElapsedTimer timer;
        timer.start();
        window->sendButton()->click();
        Report("Send To OutBox click of Make SMS", Rows, timer.nsecsElapsed());
        std::printf("  queued %d, Send List left %d, boxes %d\n", t.count("OutBoxSMS"), t.count("SendTemp"),
                    dialogs.shown);
        host.closeAll();
    }
    return 0;
}
