#pragma once

#include <QList>
#include <QString>

#include <array>

class DbConnection;
class RowSet;

// One row of the Send List (table SendTemp): a copy of a client's columns
// taken when the client was added, with no link back to Person. The same
// client may stand in the list several times; every row is one recipient.
struct SendListRow {
    qint64 key = 0;                // PID of the SendTemp row; 0 before it is stored
    QString name;                  // Pname
    QString phone;                 // Ptel
    QString group;                 // PGroup (no placeholder reads it)
    std::array<QString, 5> fields; // PField1 to PField5

    bool operator==(const SendListRow&) const = default;
};

// ClientMsgConvert of a message with the row's name, phone and fields; `cut`
// as ClientMsgConvert tells it.
QString PersonaliseFor(const QString& message, const SendListRow& row, bool* cut = nullptr);

// All SQL of the Send List. The composers read the list through their own
// RowSet on SendTemp (its key PID, key order = the order of adding) and act
// on the rows that RowSet holds. Functions throw AppError when the database
// refuses.
namespace SendList {

// Sets up a composer's RowSet on SendTemp (before its load()).
void ConfigureRowSet(RowSet& rows);

// The rows a composer's RowSet holds, in its order.
QList<SendListRow> RowsOf(const RowSet& rows);
// One row of a RowSet over SendTemp or Person (the same columns).
SendListRow RowAt(const RowSet& rows, int row);

// Deletes every row of the table, whoever added it: a composer opens on an
// empty list.
void EmptyTable(const DbConnection& db);

// "Add Group": appends a copy of every client whose PGroup is the group's
// name (compared as the database compares group names, without letter
// case), in key order, in one statement. Returns the rows added (0 for a
// group without clients).
int AddGroup(const DbConnection& db, const QString& groupName);

// "Add Clients": appends a copy of one client's columns; returns its key.
qint64 AddClient(const DbConnection& db, const SendListRow& client);

// Deletes the rows with these keys (a composer's rows after queueing);
// rows already gone are passed over. Runs in the caller's transaction when
// one is open.
void DeleteKeys(const DbConnection& db, const QList<qint64>& keys);

} // namespace SendList
