#pragma once

#include "base/data/listed_table.h"
#include "base/data/queue_table.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class DbConnection;

// One row of ResBoxSMS, the queue of keyword replies waiting to be sent.
// A null QString is a column left empty (NULL): ResName of a sender who is
// not a client.
struct ReplyRow {
    qint64 resId = 0; // the key the table gave the row; 0 before it is stored
    QString resName;  // the client's Pname; null for a sender who is no client
    QString resTel;   // the sender, and the reply's destination
    QString resMsg;   // the received text, exactly as received
    QString resDate;  // the received time, as text
    QString sendMsg;  // the personalised reply
    int resFlash = 0; // the matched keyword's flags
    int resLong = 0;
    int resUnicode = 0;
    int resKnown = 0; // 1 when the sender was a client when matched

    bool operator==(const ReplyRow&) const = default;
};

// All SQL of ResBoxSMS and ResBoxSMSHistory; every function throws AppError
// when the database refuses.
namespace ReplyQueue {

// The columns the lists of the queue and its history show.
inline const QString Key = QStringLiteral("ResID");
inline const QString Name = QStringLiteral("ResName");
inline const QString Phone = QStringLiteral("ResTel");
inline const QString Received = QStringLiteral("ResMsg");    // the text received
inline const QString ReceivedAt = QStringLiteral("ResDate"); // and when
inline const QString Reply = QStringLiteral("SendMsg");      // the reply (as it went out, in the history)
inline const QString SentAt = QStringLiteral("SendTime1");   // the history's sending time

// Queues the rows in one transaction through one prepared statement, in list
// order; all or none. Returns the new keys. Inside a caller's DbTransaction
// (the engine adds an unknown sender as a client and queues the reply
// together) the rows become part of it.
QList<qint64> Insert(const DbConnection& db, const QList<ReplyRow>& rows);

// The row with this key as stored now, or nullopt when it is gone.
std::optional<ReplyRow> Read(const DbConnection& db, qint64 resId);

// Every queued reply in key order.
QList<ReplyRow> ReadAll(const DbConnection& db);

// Records the reply as sent and takes it off the queue in one transaction:
// one ResBoxSMSHistory row gets ResName (the empty text when it has none),
// ResTel, ResMsg and ResDate as stored, SendMsg = sentText (the reply as it
// went out) and SendTime1 = sentAt, and the queue row is deleted. Returns the
// history row's key. When the queue row is gone, nothing is written and
// AppError is thrown.
qint64 MoveToHistory(const DbConnection& db, qint64 resId, const QDateTime& sentAt, const QString& sentText);

// Deletes the queued reply with this key. Returns false when it is no longer
// there (sent, or deleted meanwhile): nothing was deleted.
bool Delete(const DbConnection& db, qint64 resId);

// How a list shows the queue: ResBoxSMS by ResID.
ListedTable List();

// How a list shows the history: ResBoxSMSHistory by ResID, SendTime1 shown
// as a date and time.
ListedTable HistoryList();

// Deletes the history rows with these keys in one transaction: all of them,
// or none when the database refuses.
void DeleteHistory(const DbConnection& db, const QList<QVariant>& resIds);

// Read and MoveToHistory for a send session, its read prepared at the first
// use and kept while the object lives. Throws AppError as they do.
QueueSendStatements<ReplyRow> SendStatements(const DbConnection& db);

} // namespace ReplyQueue
