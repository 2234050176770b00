#include "base/records/listed_rows.h"

#include "base/browse/rowset.h"
#include "base/data/db_transaction.h"

#include <QVariantList>

namespace {

// Doubles each quote inside the name, so that a"b becomes "a""b" and stays one SQL identifier.
QString QuotedName(QString name)
{
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace

void ClearListedRows(DbConnection& db, RowSet& rows)
{
    const QList<QVariant> keys = rows.keys();
    {
        // The table and key come from the window's own list, never from input.
        DbTransaction transaction(db);
        DbStatement remove(db,
                           QStringLiteral("DELETE FROM ") + QuotedName(rows.table()) + QStringLiteral(" WHERE ")
                               + QuotedName(rows.keyColumn()) + QStringLiteral(" = ?"));
        for (const QVariant& key : keys)
            remove.run({key});
        transaction.commit();
    }
    rows.dropRows(keys);
}
