#pragma once

#include <QStringView>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

class SqliteRows;

// The values of a list's rows, held compactly: each row is one record in a
// few large blocks (its cells' ends, then their contents: texts as UTF-16,
// numbers as 8 bytes), not a QVariant and a string allocation per cell. A
// row is known by its storage index, which never changes: a row replaced by
// new values keeps its index, a removed row leaves a gap.
//
// What a cell can hold follows SQLite's storage classes: NULL, a whole
// number, a real number, a text or a blob. Other values handed in (a bool, a
// date) are kept as the number or the text the database would store.
class RowStore {
public:
    enum class CellType : quint8 { Null, Integer, Real, Text, Blob };

    // A cell as it is held, without making a QVariant of it.
    struct Cell {
        CellType type = CellType::Null;
        qint64 integer = 0;
        double real = 0;
        QStringView text;            // the text of a Text cell
        const char* bytes = nullptr; // the bytes of a Blob cell
        qsizetype byteCount = 0;
    };

    explicit RowStore(int width = 0);
    ~RowStore();
    RowStore(RowStore&&) noexcept;
    RowStore& operator=(RowStore&&) noexcept;

    int width() const { return m_width; }
    // Storage indices handed out so far, removed rows included.
    int size() const { return int(m_rows.size()); }
    int liveCount() const { return m_live; }
    bool isLive(int row) const;

    // Room for this many more rows' references (their values grow by blocks).
    void reserve(int rows);

    // Appends the row the statement stands on (width() values) as SQLite
    // holds it, and returns its index.
    int appendFromRows(const SqliteRows& rows);
    // Appends a row of values (missing ones are NULL) as the database
    // stores them when bound, and returns its index.
    int append(const std::vector<QVariant>& values);
    // Gives a row new values; its index stays.
    void replace(int row, const std::vector<QVariant>& values);
    // Takes a row out; its index is not used again.
    void remove(int row);

    // A value as the database gives it: qlonglong, double, QString,
    // QByteArray, or a null QString for NULL. Invalid for a removed row.
    QVariant value(int row, int column) const;
    Cell cell(int row, int column) const;
    std::vector<QVariant> values(int row) const;

    // Gives back what the growing left unused (after the last row was read).
    void squeeze();

private:
    struct Block {
        std::unique_ptr<char16_t[]> units;
        quint32 capacity = 0;
        quint32 used = 0;
    };
    // Appends a record whose cells encode(column, cell) fills.
    template <class EncodeCell>
    int appendRecord(EncodeCell encode);
    const char16_t* record(int row) const;

    int m_width = 0;
    int m_live = 0;
    quint64 m_heldUnits = 0; // in every block, for the size of the next one
    // Per row: block index in the high half, offset in the low half; all
    // ones for a removed row.
    std::vector<quint64> m_rows;
    std::vector<Block> m_blocks;
};
