#include "base/contacts/clients_table.h"

#include "base/app/error_record.h"
#include "base/data/db_connection.h"
#include "base/data/db_transaction.h"

namespace ClientsTable {

namespace {

const QString Table = QStringLiteral("Person");

// SQLite's result code for a refused constraint (a unique name or phone);
// the extended codes keep it in their low byte.
constexpr int SqliteConstraint = 19;

bool IsRefusal(const AppError& error)
{
    return (error.record().number & 0xFF) == SqliteConstraint;
}

} // namespace

ListedTable List()
{
    return {Table, Key, {}, true};
}

InsertCounts Insert(const DbConnection& db, const std::vector<NewClient>& clients)
{
    InsertCounts counts;
    DbTransaction transaction(db);
    DbStatement insert(db, QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)").arg(Table, Name, Phone));
    for (const NewClient& client : clients) {
        // Phones are unique: many clients without one must not collide.
        const QVariant phone = client.phone.isEmpty() ? QVariant() : QVariant(client.phone);
        try {
            insert.run({client.name, phone});
            ++counts.added;
        } catch (const AppError& error) {
            if (!IsRefusal(error))
                throw;
            ++counts.refused;
        }
    }
    insert.finish();
    transaction.commit();
    return counts;
}

} // namespace ClientsTable
