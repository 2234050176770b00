#pragma once

#include "base/data/db_transaction.h"
#include "base/data/listed_table.h"
#include "base/data/queue_table.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class DbConnection;

// One row of OutBoxSMS, the queue of messages waiting for a send session.
// Text columns keep their text as stored; a null QString is a column left
// empty (NULL), as WapUrl, StartDate and StartTime are on the rows that do
// not use them. Dates are the stored ISO text (base/data/db_values.h makes
// and reads it).
struct OutboxRow {
    qint64 outId = 0; // the key the table gave the row; 0 before it is stored
    QString outName;
    QString outTel;
    QString outMsg;
    QString outDate;             // when the row was queued, "yyyy-MM-ddTHH:mm:ss"
    int outFlash = 0;            // 1: a flash SMS
    int outLong = 0;             // 1: sent with the long-message mode "Concatenate"
    int outUnicode = 0;          // 1: sent as Unicode (16-bit)
    std::optional<int> wapType;  // 1 on a WAP push row; empty on SMS rows
    QString wapUrl;              // the push link as typed (untrimmed)
    std::optional<int> sendType; // 1 next session, 2 from StartDate/StartTime; empty on WAP rows
    QString startDate;           // "yyyy-MM-dd" of a SendType 2 row
    QString startTime;           // "HH:mm:ss" of a SendType 2 row

    bool operator==(const OutboxRow&) const = default;
};

// All SQL of OutBoxSMS and OutBoxSMSHistory. Windows and sessions go through
// here and write no queue rows themselves. Every function throws AppError
// when the database refuses.
namespace OutboxQueue {

// The columns the lists of the queue and its history show; the history
// has the first five too.
inline const QString Key = QStringLiteral("OutID");
inline const QString Name = QStringLiteral("OutName");
inline const QString Phone = QStringLiteral("OutTel");
inline const QString Message = QStringLiteral("OutMsg");
inline const QString Created = QStringLiteral("OutDate");     // when the row was queued
inline const QString StartDate = QStringLiteral("StartDate"); // the queue's scheduled day
inline const QString StartTime = QStringLiteral("StartTime"); // and time of day
inline const QString SentAt = QStringLiteral("SendDate1");    // the history's sending time

// Queues rows one at a time, in the caller's DbTransaction (it opens none),
// through the one insert the connection keeps for the whole run.
class Writer {
public:
    // Throws AppError when the connection is closed.
    explicit Writer(const DbConnection& db);
    // Stores the row as it is (its outId is not read); returns the new key.
    qint64 add(const OutboxRow& row);

private:
    DbKeptStatement m_insert;
};

// Queues the rows in one transaction, through one prepared statement, in
// list order (so keys follow the list). Either every row is stored or none
// is. Returns the new keys in list order. Called inside a DbTransaction of
// the caller's (for instance together with emptying the Send List), the rows
// become part of that transaction.
QList<qint64> Insert(const DbConnection& db, const QList<OutboxRow>& rows);

// The row with this key as it is stored now, or nullopt when it is gone.
std::optional<OutboxRow> Read(const DbConnection& db, qint64 outId);

// Every queued row, in key order (the order they were queued).
QList<OutboxRow> ReadAll(const DbConnection& db);

// Records the row with this key as sent and takes it off the queue, in one
// transaction: one OutBoxSMSHistory row gets the queue row's OutName, OutTel
// and OutDate exactly as stored, OutMsg = sentText (what went out: the
// stored text, or what the long-message mode kept of it) and SendDate1 =
// sentAt, and the queue row is deleted. Returns the history row's key. When
// the queue row is no longer there (another window deleted it), nothing is
// written and AppError is thrown: a message is recorded once or not at all.
qint64 MoveToHistory(const DbConnection& db, qint64 outId, const QDateTime& sentAt, const QString& sentText);

// Deletes the queued row with this key. Returns false when it is no longer
// there (sent, or deleted by another window): nothing was deleted.
bool Delete(const DbConnection& db, qint64 outId);

// How a list shows the queue: OutBoxSMS by OutID, OutDate shown as a date
// and time.
ListedTable List();

// How a list shows the history: OutBoxSMSHistory by OutID, SendDate1 shown
// as a date and time.
ListedTable HistoryList();

// Deletes the history rows with these keys (the rows a history list shows)
// in one transaction: all of them, or none when the database refuses.
void DeleteHistory(const DbConnection& db, const QList<QVariant>& outIds);

// Read and MoveToHistory for a send session, its read prepared at the first
// use and kept while the object lives. Throws AppError as they do.
QueueSendStatements<OutboxRow> SendStatements(const DbConnection& db);

} // namespace OutboxQueue
