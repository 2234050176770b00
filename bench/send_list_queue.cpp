#include "send_list_queue.h"

#include "base/browse/rowset.h"
#include "base/compose/send_list.h"
#include "base/data/db_connection.h"
#include "base/data/db_transaction.h"
#include "support/test_database.h"

#include <QElapsedTimer>

#include <sqlite3.h>

void FillSendList(TestDatabase& t, int rows)
{
    DbTransaction transaction(t.db());
    DbKeptStatement insert(t.db(),
                           QStringLiteral("INSERT INTO SendTemp (Pname, Ptel, PGroup, PField1) VALUES (?, ?, ?, ?)"));
    for (int i = 0; i < rows; ++i) {
        insert.bind(0, QStringLiteral("Client %1").arg(i));
        insert.bind(1, QStringLiteral("+4477009%1").arg(i, 5, 10, QLatin1Char('0')));
        insert.bind(2, QStringLiteral("Friends"));
        insert.bind(3, QStringLiteral("G-%1").arg(i));
        insert.run();
    }
    transaction.commit();
}

QList<SendListRow> SendListOf(TestDatabase& t)
{
    RowSet list(t.db());
    SendList::ConfigureRowSet(list);
    list.load();
    list.fetchAll();
    return SendList::RowsOf(list);
}

double TimedQueueStep(TestDatabase& t, const ComposeInput& input)
{
    QElapsedTimer timer;
    timer.start();
    const OutboxPlan plan = PlanSmsQueue(input, {});
    QList<qint64> keys;
    keys.reserve(input.sendList.size());
    for (const SendListRow& row : input.sendList)
        keys.append(row.key);
    QueueFromSendList(t.db(), plan, keys);
    return timer.nsecsElapsed() / 1e6;
}

double TimedSqliteLoop(TestDatabase& t, const ComposeInput& input)
{
    const QList<OutboxRow> rows = PlanSmsQueue(input, {}).rows;
    QList<QByteArray> names, phones, texts, dates;
    for (const OutboxRow& row : rows) {
        names << row.outName.toUtf8();
        phones << row.outTel.toUtf8();
        texts << row.outMsg.toUtf8();
        dates << row.outDate.toUtf8();
    }
    t.db().release();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(t.path().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return -1;
    QElapsedTimer timer;
    timer.start();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO OutBoxSMS (OutName, OutTel, OutMsg, OutDate, OutFlash, OutLong, OutUnicode, "
                       "WapType, WapUrl, SendType, StartDate, StartTime) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       -1, &insert, nullptr);
    sqlite3_stmt* remove = nullptr;
    sqlite3_prepare_v2(db, "DELETE FROM SendTemp WHERE PID = ?", -1, &remove, nullptr);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        sqlite3_bind_text(insert, 1, names[i].constData(), int(names[i].size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, phones[i].constData(), int(phones[i].size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, texts[i].constData(), int(texts[i].size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 4, dates[i].constData(), int(dates[i].size()), SQLITE_STATIC);
        for (int column = 5; column <= 7; ++column)
            sqlite3_bind_int(insert, column, 0);
        sqlite3_bind_null(insert, 8);
        sqlite3_bind_null(insert, 9);
        sqlite3_bind_int(insert, 10, 1);
        sqlite3_bind_null(insert, 11);
        sqlite3_bind_null(insert, 12);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        sqlite3_bind_int64(remove, 1, input.sendList[i].key);
        sqlite3_step(remove);
        sqlite3_reset(remove);
    }
    sqlite3_finalize(insert);
    sqlite3_finalize(remove);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double ms = timer.nsecsElapsed() / 1e6;
    sqlite3_close(db);
    return ms;
}
