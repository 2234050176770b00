#pragma once

#include <QVariant>

#include <optional>
#include <vector>

class DbConnection;
class TableDescription;

// The pending changes of one row of a list: the row being changed (or a new
// row not yet written), every value as it will be written, and which of
// them changed.
struct PendingRow {
    int storageRow = -1;
    bool isNew = false;
    int previousCurrentStorage = -1; // the row current before a new row was added
    std::vector<QVariant> values;
    std::vector<bool> changed;
};

// A list's edit buffer and its writes: the changes of one row at a time,
// written back by key with a checked count of the rows touched (an UPDATE
// or DELETE that touches no row is a failure, not a success), every value
// bound. The key is never written; a new row gets it from the database.
class RowEdits {
public:
    const PendingRow* pending() const { return m_pending ? &*m_pending : nullptr; }
    bool hasPending() const { return m_pending.has_value(); }
    bool isPendingRow(int storage) const { return m_pending && m_pending->storageRow == storage; }
    // A new row, or a row with at least one changed value.
    bool isDirty() const;

    // Starts changing a stored row (its values as stored) or a new row.
    void beginEdit(int storage, std::vector<QVariant> stored);
    void beginNew(int storage, int width, int previousCurrentStorage);
    void setValue(int column, const QVariant& value);
    // Forgets the pending changes (nothing is written).
    void drop() { m_pending.reset(); }
    // Takes the pending changes out of the buffer.
    std::optional<PendingRow> take();

    // Writes the pending row: an INSERT of the changed values for a new row
    // (returning the key the database gave it), otherwise an UPDATE by key
    // of the changed columns that must touch exactly one row (returning
    // key). Throws AppError when the database refuses or finds no row; the
    // changes then stay pending.
    QVariant write(const DbConnection& db, const TableDescription& table, const QVariant& key) const;

    // Deletes the row with this key; throws AppError when the database
    // refuses or no row had the key.
    static void DeleteRow(const DbConnection& db, const TableDescription& table, const QVariant& key);
    // The row with this key as the database stores it (a number typed into
    // a text column, a default, a value the column converted), or nothing
    // when it cannot be read.
    static std::optional<std::vector<QVariant>> StoredRow(const DbConnection& db, const TableDescription& table,
                                                          const QVariant& key);

private:
    std::optional<PendingRow> m_pending;
};
