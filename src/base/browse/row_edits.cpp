#include "base/browse/row_edits.h"

#include "base/app/error_record.h"
#include "base/browse/table_description.h"
#include "base/data/db_connection.h"
#include "base/data/db_transaction.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <algorithm>

namespace {

AppError RowNotFoundError(const QString& table)
{
    return AppError(ErrorNumber::DatabaseFailure,
                    QStringLiteral("Row cannot be located for updating in ") + table
                        + QStringLiteral(": it was changed or deleted since it was read."),
                    QStringLiteral("RowSet"));
}

} // namespace

bool RowEdits::isDirty() const
{
    if (!m_pending)
        return false;
    if (m_pending->isNew)
        return true;
    return std::find(m_pending->changed.begin(), m_pending->changed.end(), true) != m_pending->changed.end();
}

void RowEdits::beginEdit(int storage, std::vector<QVariant> stored)
{
    PendingRow pending;
    pending.storageRow = storage;
    pending.changed.assign(stored.size(), false);
    pending.values = std::move(stored);
    m_pending = std::move(pending);
}

void RowEdits::beginNew(int storage, int width, int previousCurrentStorage)
{
    PendingRow pending;
    pending.storageRow = storage;
    pending.isNew = true;
    pending.previousCurrentStorage = previousCurrentStorage;
    pending.values.assign(size_t(width), QVariant());
    pending.changed.assign(size_t(width), false);
    m_pending = std::move(pending);
}

void RowEdits::setValue(int column, const QVariant& value)
{
    if (!m_pending || column < 0 || size_t(column) >= m_pending->values.size())
        return;
    m_pending->values[size_t(column)] = value;
    m_pending->changed[size_t(column)] = true;
}

std::optional<PendingRow> RowEdits::take()
{
    std::optional<PendingRow> taken = std::move(m_pending);
    m_pending.reset();
    return taken;
}

QVariant RowEdits::write(const DbConnection& db, const TableDescription& table, const QVariant& key) const
{
    const PendingRow& pending = *m_pending;
    QStringList names;
    QVariantList values;
    for (int c = 0; c < table.columnCount(); ++c) {
        if (c == table.keyIndex() || !pending.changed[size_t(c)])
            continue;
        names << table.column(c).name;
        values << pending.values[size_t(c)];
    }
    // Statements the connection keeps for the whole run: a list that adds
    // row after row (the inbox storing what it reads) prepares each once.
    if (pending.isNew) {
        DbStatement insert(db, table.insertSql(names));
        QSqlQuery& query = insert.run(values);
        if (query.numRowsAffected() != 1)
            throw RowNotFoundError(table.table());
        return query.lastInsertId();
    }
    values << key;
    DbStatement update(db, table.updateSql(names));
    // An update that touched no row is a failure, not a success.
    if (update.run(values).numRowsAffected() != 1)
        throw RowNotFoundError(table.table());
    return key;
}

void RowEdits::DeleteRow(const DbConnection& db, const TableDescription& table, const QVariant& key)
{
    DbStatement remove(db, table.deleteSql());
    if (remove.run({key}).numRowsAffected() != 1)
        throw AppError(ErrorNumber::DatabaseFailure,
                       QStringLiteral("Row cannot be located for deleting in ") + table.table()
                           + QStringLiteral(": it was deleted since it was read."),
                       QStringLiteral("RowSet"));
}

std::optional<std::vector<QVariant>> RowEdits::StoredRow(const DbConnection& db, const TableDescription& table,
                                                         const QVariant& key)
{
    try {
        DbStatement select(db, table.rowSql());
        QSqlQuery& query = select.run({key});
        if (!query.next() || query.record().count() != table.columnCount())
            return std::nullopt;
        std::vector<QVariant> values;
        values.reserve(size_t(table.columnCount()));
        for (int c = 0; c < table.columnCount(); ++c) {
            QVariant value = query.value(c);
            // An empty blob is read as a null byte array; kept, it is a blob.
            if (!value.isNull() && value.metaType().id() == QMetaType::QByteArray && value.toByteArray().isNull())
                value = QByteArray("", 0);
            values.push_back(value);
        }
        return values;
    } catch (const AppError&) {
        return std::nullopt;
    }
}
