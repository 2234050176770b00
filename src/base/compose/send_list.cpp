#include "base/compose/send_list.h"

#include "base/browse/rowset.h"
#include "base/compose/placeholders.h"
#include "base/data/db_connection.h"
#include "base/data/db_transaction.h"

#include <QSqlQuery>

namespace {

// Position i names the column behind fields[i], so fields[0] is PField1; both INSERT statements
// below list the columns in this same order.
const char* const FieldColumns[5] = {"PField1", "PField2", "PField3", "PField4", "PField5"};

QString Text(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

} // namespace

QString PersonaliseFor(const QString& message, const SendListRow& row, bool* cut)
{
    return ClientMsgConvert(message, row.name, row.phone, row.fields[0], row.fields[1], row.fields[2], row.fields[3],
                            row.fields[4], cut);
}

namespace SendList {

void ConfigureRowSet(RowSet& rows)
{
    rows.setTable(QStringLiteral("SendTemp"), QStringLiteral("PID"));
}

namespace {

// The columns of a Send List row, found once for many rows.
struct RowColumns {
    explicit RowColumns(const RowSet& rows)
        : name(rows.columnIndex(QStringLiteral("Pname"))), phone(rows.columnIndex(QStringLiteral("Ptel"))),
          group(rows.columnIndex(QStringLiteral("PGroup")))
    {
        for (int i = 0; i < 5; ++i)
            fields[size_t(i)] = rows.columnIndex(QString::fromLatin1(FieldColumns[i]));
    }
    int name;
    int phone;
    int group;
    std::array<int, 5> fields{};
};

SendListRow RowWith(const RowSet& rows, const RowColumns& columns, int row)
{
    SendListRow result;
    result.key = rows.key(row).toLongLong();
    result.name = Text(rows.value(row, columns.name));
    result.phone = Text(rows.value(row, columns.phone));
    result.group = Text(rows.value(row, columns.group));
    for (size_t i = 0; i < 5; ++i)
        result.fields[i] = Text(rows.value(row, columns.fields[i]));
    return result;
}

} // namespace

SendListRow RowAt(const RowSet& rows, int row)
{
    return RowWith(rows, RowColumns(rows), row);
}

QList<SendListRow> RowsOf(const RowSet& rows)
{
    QList<SendListRow> result;
    const int count = rows.rowCount();
    result.reserve(count);
    const RowColumns columns(rows);
    for (int row = 0; row < count; ++row)
        result.append(RowWith(rows, columns, row));
    return result;
}

void EmptyTable(const DbConnection& db)
{
    // Without a WHERE, SQLite may drop all rows at once without telling the update hook;
    // DbConnection then adds them to its unattributed count, which raises tableWrites() for every
    // table.
    db.exec(QStringLiteral("DELETE FROM SendTemp"));
}

int AddGroup(const DbConnection& db, const QString& groupName)
{
    // ORDER BY PID makes the new keys follow the clients' order in Person, which a list sorted by
    // key relies on.
    QSqlQuery query = db.exec(
        QStringLiteral("INSERT INTO SendTemp (Pname, Ptel, PGroup, PField1, PField2, PField3, PField4, PField5) "
                       "SELECT Pname, Ptel, PGroup, PField1, PField2, PField3, PField4, PField5 "
                       "FROM Person WHERE PGroup = ? ORDER BY PID"),
        {groupName});
    return query.numRowsAffected();
}

qint64 AddClient(const DbConnection& db, const SendListRow& client)
{
    // The key of the passed row is left out, so a client read from Person gets a fresh SendTemp
    // key.
    QSqlQuery query = db.exec(
        QStringLiteral("INSERT INTO SendTemp (Pname, Ptel, PGroup, PField1, PField2, PField3, PField4, PField5) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {client.name, client.phone, client.group, client.fields[0], client.fields[1], client.fields[2],
         client.fields[3], client.fields[4]});
    return query.lastInsertId().toLongLong();
}

void DeleteKeys(const DbConnection& db, const QList<qint64>& keys)
{
    if (keys.isEmpty())
        return;
    DbTransaction transaction(db);
    DbKeptStatement remove(db, QStringLiteral("DELETE FROM SendTemp WHERE PID = ?"));
    for (qint64 key : keys) {
        remove.bind(0, key);
        remove.run();
    }
    transaction.commit();
}

} // namespace SendList
