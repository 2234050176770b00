#include "base/browse/row_store.h"

#include "base/browse/sqlite_rows.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstring>
#include <sqlite3.h>

namespace {

// A record: width() headers of two units each (the cell's type in the top
// three bits, the end of its contents within the record's data in the
// rest), then the contents one after another.
constexpr quint32 TypeShift = 29;
constexpr quint32 EndMask = (1u << TypeShift) - 1;
// Blob cells of an odd byte count end half-way into their last unit.
constexpr quint32 OddBlob = 7;
constexpr quint64 Removed = ~quint64(0);
constexpr quint32 BlockUnits = 1u << 19; // 1 MiB
constexpr quint32 MinBlockUnits = 1u << 10;

struct Encoded {
    RowStore::CellType type = RowStore::CellType::Null;
    qint64 integer = 0;
    double real = 0;
    QString text; // holds a converted value's text
    QStringView view;
    QByteArray bytes;

    // Empty again, for the next cell.
    void clear()
    {
        text.clear();
        view = {};
        bytes.clear();
    }

    quint32 units() const
    {
        switch (type) {
        case RowStore::CellType::Null: return 0;
        case RowStore::CellType::Integer:
        case RowStore::CellType::Real: return 4;
        case RowStore::CellType::Text: return quint32(view.size());
        case RowStore::CellType::Blob: return quint32((bytes.size() + 1) / 2);
        }
        return 0;
    }
};

// How a value handed in is held: as the database would store it when bound
// (a null text or byte array is NULL then).
void Encode(const QVariant& value, Encoded& out)
{
    out.clear();
    if (!value.isValid() || value.isNull()) {
        out.type = RowStore::CellType::Null;
        return;
    }
    switch (value.metaType().id()) {
    case QMetaType::QString:
        // A shared copy: the value handed in may be a temporary. A null
        // text is stored as NULL, as the database stores it when bound.
        out.text = *static_cast<const QString*>(value.constData());
        out.type = out.text.isNull() ? RowStore::CellType::Null : RowStore::CellType::Text;
        out.view = out.text;
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Bool:
        out.type = RowStore::CellType::Integer;
        out.integer = value.toLongLong();
        return;
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        out.type = RowStore::CellType::Integer;
        out.integer = qint64(value.toULongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        out.type = RowStore::CellType::Real;
        out.real = value.toDouble();
        return;
    case QMetaType::QByteArray:
        out.bytes = value.toByteArray();
        out.type = out.bytes.isNull() ? RowStore::CellType::Null : RowStore::CellType::Blob;
        return;
    default:
        out.type = RowStore::CellType::Text;
        out.text = value.toString();
        out.view = out.text;
        return;
    }
}

} // namespace

RowStore::RowStore(int width) : m_width(width) {}

RowStore::~RowStore() = default;
RowStore::RowStore(RowStore&&) noexcept = default;
RowStore& RowStore::operator=(RowStore&&) noexcept = default;

bool RowStore::isLive(int row) const
{
    return row >= 0 && row < size() && m_rows[size_t(row)] != Removed;
}

void RowStore::reserve(int rows)
{
    m_rows.reserve(m_rows.size() + size_t(std::max(0, rows)));
}

template <class EncodeCell>
int RowStore::appendRecord(EncodeCell encode)
{
    thread_local std::vector<Encoded> cells;
    cells.resize(size_t(m_width));
    quint32 data = 0;
    for (int c = 0; c < m_width; ++c) {
        encode(c, cells[size_t(c)]);
        data += cells[size_t(c)].units();
    }
    const quint32 total = 2 * quint32(m_width) + data;
    if (m_blocks.empty() || m_blocks.back().capacity - m_blocks.back().used < total) {
        // Blocks grow with the rows held, so a short list stays small.
        Block block;
        block.capacity = std::max(total, quint32(std::clamp<quint64>(m_heldUnits, MinBlockUnits, BlockUnits)));
        block.units = std::make_unique<char16_t[]>(block.capacity);
        m_blocks.push_back(std::move(block));
    }
    Block& block = m_blocks.back();
    char16_t* out = block.units.get() + block.used;
    char16_t* contents = out + 2 * m_width;
    quint32 end = 0;
    for (int c = 0; c < m_width; ++c) {
        const Encoded& cell = cells[size_t(c)];
        char16_t* at = contents + end;
        quint32 type = quint32(cell.type);
        switch (cell.type) {
        case CellType::Null: break;
        case CellType::Integer: std::memcpy(at, &cell.integer, 8); break;
        case CellType::Real: std::memcpy(at, &cell.real, 8); break;
        case CellType::Text: std::memcpy(at, cell.view.utf16(), size_t(cell.view.size()) * 2); break;
        case CellType::Blob:
            if (!cell.bytes.isEmpty()) {
                at[cell.units() - 1] = 0;
                std::memcpy(at, cell.bytes.constData(), size_t(cell.bytes.size()));
            }
            if (cell.bytes.size() % 2)
                type = OddBlob;
            break;
        }
        end += cell.units();
        const quint32 header = (type << TypeShift) | end;
        out[2 * c] = char16_t(header & 0xFFFF);
        out[2 * c + 1] = char16_t(header >> 16);
    }
    const quint64 reference = (quint64(m_blocks.size() - 1) << 32) | block.used;
    block.used += total;
    m_heldUnits += total;
    m_rows.push_back(reference);
    ++m_live;
    return int(m_rows.size()) - 1;
}

int RowStore::appendFromRows(const SqliteRows& rows)
{
    return appendRecord([&rows](int c, Encoded& cell) {
        cell.clear();
        switch (rows.type(c)) {
        case SQLITE_INTEGER:
            cell.type = CellType::Integer;
            cell.integer = rows.integer(c);
            break;
        case SQLITE_FLOAT:
            cell.type = CellType::Real;
            cell.real = rows.real(c);
            break;
        case SQLITE_TEXT:
            // The statement's own units, copied into the record.
            cell.type = CellType::Text;
            cell.view = rows.text16(c);
            break;
        case SQLITE_BLOB:
            cell.type = CellType::Blob;
            cell.bytes = rows.blob(c).toByteArray();
            break;
        default: cell.type = CellType::Null; break;
        }
    });
}

int RowStore::append(const std::vector<QVariant>& values)
{
    return appendRecord(
        [&values](int c, Encoded& cell) { Encode(size_t(c) < values.size() ? values[size_t(c)] : QVariant(), cell); });
}

void RowStore::replace(int row, const std::vector<QVariant>& values)
{
    if (!isLive(row))
        return;
    // The new record goes at the end; the old one is left unused.
    const int added = append(values);
    m_rows[size_t(row)] = m_rows[size_t(added)];
    m_rows.pop_back();
    --m_live;
}

void RowStore::remove(int row)
{
    if (!isLive(row))
        return;
    m_rows[size_t(row)] = Removed;
    --m_live;
}

const char16_t* RowStore::record(int row) const
{
    const quint64 reference = m_rows[size_t(row)];
    return m_blocks[size_t(reference >> 32)].units.get() + (reference & 0xFFFFFFFFu);
}

RowStore::Cell RowStore::cell(int row, int column) const
{
    Cell cell;
    if (!isLive(row) || column < 0 || column >= m_width)
        return cell;
    const char16_t* data = record(row);
    auto headerAt = [data](int c) { return quint32(data[2 * c]) | (quint32(data[2 * c + 1]) << 16); };
    const quint32 header = headerAt(column);
    const quint32 begin = column == 0 ? 0 : (headerAt(column - 1) & EndMask);
    const quint32 end = header & EndMask;
    const quint32 type = header >> TypeShift;
    const char16_t* at = data + 2 * m_width + begin;
    switch (type) {
    case quint32(CellType::Null): break;
    case quint32(CellType::Integer):
        cell.type = CellType::Integer;
        std::memcpy(&cell.integer, at, 8);
        break;
    case quint32(CellType::Real):
        cell.type = CellType::Real;
        std::memcpy(&cell.real, at, 8);
        break;
    case quint32(CellType::Text):
        cell.type = CellType::Text;
        cell.text = QStringView(at, qsizetype(end - begin));
        break;
    default:
        cell.type = CellType::Blob;
        cell.bytes = reinterpret_cast<const char*>(at);
        cell.byteCount = qsizetype(end - begin) * 2 - (type == OddBlob ? 1 : 0);
        break;
    }
    return cell;
}

QVariant RowStore::value(int row, int column) const
{
    if (!isLive(row) || column < 0 || column >= m_width)
        return QVariant();
    const Cell c = cell(row, column);
    switch (c.type) {
    case CellType::Null: return QVariant(QMetaType::fromType<QString>());
    case CellType::Integer: return QVariant(qlonglong(c.integer));
    case CellType::Real: return QVariant(c.real);
    case CellType::Text: return QVariant(c.text.toString());
    case CellType::Blob: return QVariant(QByteArray(c.bytes, c.byteCount));
    }
    return QVariant();
}

std::vector<QVariant> RowStore::values(int row) const
{
    std::vector<QVariant> result;
    result.reserve(size_t(m_width));
    for (int c = 0; c < m_width; ++c)
        result.push_back(value(row, c));
    return result;
}

void RowStore::squeeze()
{
    m_rows.shrink_to_fit();
    if (m_blocks.empty())
        return;
    // Only the last block has room left: copy what it holds into one of its size.
    Block& last = m_blocks.back();
    if (last.used == last.capacity)
        return;
    auto units = std::make_unique<char16_t[]>(std::max<quint32>(1, last.used));
    std::memcpy(units.get(), last.units.get(), size_t(last.used) * 2);
    last.units = std::move(units);
    last.capacity = std::max<quint32>(1, last.used);
}
