// A send session of 1,000 due outbox rows through the modem simulator (no
// answer delay, no pause between messages), as the outbox window runs it:
// the rows listed in a RowSet, each re-read by key before it is sent and
// moved to the history in one transaction after the modem's answer.
// Prints the rate, the time per message, this process's CPU time per
// message (the program's own cost: engine, database and list) and the share
// of it spent in the database.
//
//   bench_outbox_session [rows]   (default: 1000)

#include "base/app/clock.h"
#include "base/app/yield.h"
#include "base/browse/rowset.h"
#include "base/data/outbox_queue.h"
#include "base/device/device_factory.h"
#include "base/device/gsm_device.h"
#include "base/outbox/outbox_send_queue.h"
#include "base/outbox/send_session.h"
#include "base/settings/setting_keys.h"
#include "support/modem_sim_process.h"
#include "support/test_database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

namespace {

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The outbox queue with a stopwatch around every database call.
class TimedQueue : public SendQueue {
public:
    explicit TimedQueue(SendQueue& inner) : m_inner(inner) {}
    std::optional<QueuedMessage> read(const QVariant& key) override
    {
        QElapsedTimer t;
        t.start();
        auto message = m_inner.read(key);
        nanos += t.nsecsElapsed();
        return message;
    }
    void moveToHistory(const QueuedMessage& message, const QDateTime& sentAt) override
    {
        QElapsedTimer t;
        t.start();
        m_inner.moveToHistory(message, sentAt);
        nanos += t.nsecsElapsed();
    }
    qint64 nanos = 0;

private:
    SendQueue& m_inner;
};

// The window's list: a RowSet over OutBoxSMS that drops the rows sent.
class ListView : public SendSessionView {
public:
    explicit ListView(RowSet& rows) : m_rows(rows) {}
    QList<QVariant> listedKeys() const override
    {
        QList<QVariant> keys;
        for (int row = 0; row < m_rows.rowCount(); ++row)
            keys.append(m_rows.key(row));
        return keys;
    }
    void showStatus(const QString& text) override { last = text; }
    void showDetails(const QString&) override {}
    void showWarning(const QString& text) override { fprintf(stderr, "warning: %s\n", qPrintable(text)); }
    void loopStarted() override {}
    void loopEnded() override {}
    void rowLeft(const QVariant& key) override
    {
        QElapsedTimer t;
        t.start();
        m_rows.dropRow(key);
        listNanos += t.nsecsElapsed();
    }
    QString last;
    qint64 listNanos = 0;

private:
    RowSet& m_rows;
};

} // namespace

int main(int argc, char** argv)
{
    // A settings folder of its own: the session reads the port from it.
    QTemporaryDir settingsHome;
    qputenv("XDG_CONFIG_HOME", settingsHome.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
    if (count <= 0) {
        fprintf(stderr, "usage: bench_outbox_session [rows]\n");
        return 2;
    }
    ModemSimProcess sim({QStringLiteral("--no-messages")});
    if (!sim.start()) {
        fprintf(stderr, "the simulator did not start: %s\n", qPrintable(sim.errorString()));
        return 2;
    }
    WriteSetting(SettingKeys::Port, sim.devicePath());
    WriteSetting(SettingKeys::BaudRate, QStringLiteral("115200"));
    WriteSetting(SettingKeys::SendDelay, QStringLiteral("0"));
    WriteSetting(SettingKeys::SendRetry, QStringLiteral("0"));
    WriteSetting(SettingKeys::Timeout, QStringLiteral("5"));
    WriteSetting(SettingKeys::SMSC, QString());

    TestDatabase database;
    QList<OutboxRow> rows;
    const QString queued = QDateTime::currentDateTime().toString(Qt::ISODate);
    for (int i = 0; i < count; ++i) {
        OutboxRow row;
        row.outName = QStringLiteral("Client %1").arg(i);
        row.outTel = QStringLiteral("+4477009%1").arg(i % 100000, 5, 10, QLatin1Char('0'));
        row.outMsg = QStringLiteral("Dear Client %1, your appointment is confirmed.").arg(i);
        row.outDate = queued;
        row.sendType = 1;
        rows.append(row);
    }
    OutboxQueue::Insert(database.db(), rows);

    RowSet list(database.db());
    list.setTable(QStringLiteral("OutBoxSMS"), QStringLiteral("OutID"));
    list.load();
    list.fetchAll();

    std::unique_ptr<GsmDevice> device = CreateSerialGsmDevice(nullptr);
    OutboxSendQueue outbox(database.db());
    TimedQueue queue(outbox);
    ListView view(list);
    SystemClock clock;
    QObject window;
    OperationState operation(&window);
    SendSession session;

    const double cpuStart = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    const SendSessionResult result = session.run(*device, queue, view, SendSessionTexts::OutBox(), clock, operation,
                                                 [] { return false; });
    const double seconds = wall.nsecsElapsed() / 1e9;
    const double cpu = CpuSeconds() - cpuStart;

    const int sent = result.sent;
    printf("outbox session: %d rows, %d sent, %d refused, %d uncertain; last status \"%s\"\n", count, sent,
           result.refused, result.uncertain, qPrintable(view.last));
    if (sent > 0) {
        printf("  %8.1f messages/s   wall %6.3f ms/message\n", sent / seconds, 1000 * seconds / sent);
        printf("  our CPU %6.3f ms/message (engine, database and list; the simulator runs apart)\n", 1000 * cpu / sent);
        printf("  database %6.3f ms/message = %4.1f %% of our CPU; list %6.3f ms/message\n", queue.nanos / 1e6 / sent,
               100.0 * (queue.nanos / 1e9) / cpu, view.listNanos / 1e6 / sent);
    }
    printf("  history rows %d, rows still queued %d\n", database.count(QStringLiteral("OutBoxSMSHistory")),
           database.count(QStringLiteral("OutBoxSMS")));

    device->Disconnect();
    return sent == count ? 0 : 1;
}
