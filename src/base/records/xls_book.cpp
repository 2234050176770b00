#include "base/records/xls_book.h"

#include <QByteArrayView>
#include <QDataStream>
#include <QDate>
#include <QHash>
#include <QIODevice>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace {

// A workbook that cannot be read; what is left of the reading is dropped.
struct Unreadable {
    QString reason;
};

[[noreturn]] void Fail(const QString& reason)
{
    throw Unreadable{reason};
}

[[noreturn]] void Damaged()
{
    Fail(QStringLiteral("The workbook is damaged: its contents cannot be read"));
}

quint16 U16(QByteArrayView data, qsizetype at)
{
    if (at < 0 || at + 2 > data.size())
        Damaged();
    return quint16(quint8(data[at]) | quint8(data[at + 1]) << 8);
}

quint32 U32(QByteArrayView data, qsizetype at)
{
    return quint32(U16(data, at)) | quint32(U16(data, at + 2)) << 16;
}

double F64(QByteArrayView data, qsizetype at)
{
    const quint64 bits = quint64(U32(data, at)) | quint64(U32(data, at + 4)) << 32;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// ---- the compound file ----

constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 LastRegularSector = 0xFFFFFFFA;
constexpr int DirectoryEntrySize = 128;

// The streams of a compound file (the container of an .xls), read whole.
class CompoundFile {
public:
    explicit CompoundFile(const QByteArray& bytes) : m_bytes(bytes)
    {
        static const char Signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
        if (bytes.size() < 512 || std::memcmp(bytes.constData(), Signature, 8) != 0)
            Fail(QStringLiteral("The file is not an Excel 97-2003 workbook"));
        const quint16 sectorShift = U16(bytes, 0x1E);
        const quint16 miniShift = U16(bytes, 0x20);
        if ((sectorShift != 9 && sectorShift != 12) || miniShift != 6)
            Damaged();
        m_sectorSize = qsizetype(1) << sectorShift;
        m_miniSectorSize = qsizetype(1) << miniShift;
        m_miniCutoff = U32(bytes, 0x38);
        // Sectors after the header (the last one may be cut short).
        m_sectorCount = (bytes.size() - 1) / m_sectorSize;

        readFat();
        m_directory = chainBytes(U32(bytes, 0x30), m_fat, m_sectorSize, nullptr, -1);
        if (m_directory.size() < DirectoryEntrySize)
            Damaged();
        // The root entry holds the mini stream, where the small streams live.
        m_miniStream = chainBytes(U32(m_directory, 0x74), m_fat, m_sectorSize, nullptr, streamSize(0));
        const QByteArray miniFat = chainBytes(U32(bytes, 0x3C), m_fat, m_sectorSize, nullptr, -1);
        for (qsizetype at = 0; at + 4 <= miniFat.size(); at += 4)
            m_miniFat.push_back(U32(miniFat, at));
    }

    // The stream of this name (letter case ignored), anywhere in the file.
    bool stream(const QString& name, QByteArray* contents) const
    {
        for (qsizetype at = 0; at + DirectoryEntrySize <= m_directory.size(); at += DirectoryEntrySize) {
            const int entry = int(at / DirectoryEntrySize);
            if (quint8(m_directory[at + 0x42]) != 2 || entryName(at).compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const qint64 size = streamSize(entry);
            const quint32 start = U32(m_directory, at + 0x74);
            if (size < m_miniCutoff)
                *contents = chainBytes(start, m_miniFat, m_miniSectorSize, &m_miniStream, size);
            else
                *contents = chainBytes(start, m_fat, m_sectorSize, nullptr, size);
            return true;
        }
        return false;
    }

private:
    void readFat()
    {
        // The sectors of the allocation table: 109 named in the header, the
        // rest in a chain of sectors that each name more.
        const quint32 fatSectors = U32(m_bytes, 0x2C);
        if (qsizetype(fatSectors) > m_sectorCount)
            Damaged();
        std::vector<quint32> fatSectorIds;
        for (int i = 0; i < 109 && fatSectorIds.size() < fatSectors; ++i)
            fatSectorIds.push_back(U32(m_bytes, 0x4C + 4 * i));
        quint32 next = U32(m_bytes, 0x44);
        const qsizetype perSector = m_sectorSize / 4 - 1;
        std::vector<bool> visited(size_t(m_sectorCount), false);
        while (fatSectorIds.size() < fatSectors && next <= LastRegularSector) {
            if (qsizetype(next) >= m_sectorCount || visited[next])
                Damaged();
            visited[next] = true;
            const QByteArray sector = sectorBytes(next);
            for (qsizetype i = 0; i < perSector && fatSectorIds.size() < fatSectors; ++i)
                fatSectorIds.push_back(U32(sector, 4 * i));
            next = U32(sector, 4 * perSector);
        }
        if (fatSectorIds.size() < fatSectors)
            Damaged();
        for (quint32 id : fatSectorIds) {
            const QByteArray sector = sectorBytes(id);
            for (qsizetype at = 0; at < m_sectorSize; at += 4)
                m_fat.push_back(U32(sector, at));
        }
    }

    QByteArray sectorBytes(quint32 id) const
    {
        if (id > LastRegularSector || qsizetype(id) >= m_sectorCount)
            Damaged();
        const qsizetype offset = (qsizetype(id) + 1) * m_sectorSize;
        QByteArray sector = m_bytes.mid(offset, m_sectorSize);
        // A file cut within its last sector: the rest reads as zeros.
        sector.resize(m_sectorSize, '\0');
        return sector;
    }

    // The bytes of a chain of sectors (of the file, or of the mini stream
    // when inside is given), at most size of them (all with size -1).
    QByteArray chainBytes(quint32 start, const std::vector<quint32>& table, qsizetype unit, const QByteArray* inside,
                          qint64 size) const
    {
        QByteArray contents;
        quint32 id = start;
        // A chain passes each sector once: one that comes back to a sector
        // runs in a circle, and would repeat its bytes up to the size the
        // stream claims.
        const qsizetype sectors = inside ? inside->size() / unit : m_sectorCount;
        std::vector<bool> visited(size_t(sectors), false);
        while (id != EndOfChain && (size < 0 || contents.size() < size)) {
            if (id > LastRegularSector || id >= table.size() || qsizetype(id) >= sectors || visited[id])
                Damaged();
            visited[id] = true;
            if (inside) {
                const qsizetype offset = qsizetype(id) * unit;
                if (offset + unit > inside->size())
                    Damaged();
                contents += inside->mid(offset, unit);
            } else {
                contents += sectorBytes(id);
            }
            id = table[id];
        }
        if (size >= 0 && contents.size() > size)
            contents.truncate(qsizetype(size));
        return contents;
    }

    QString entryName(qsizetype at) const
    {
        const int bytes = std::min<int>(U16(m_directory, at + 0x40), 64);
        QString name;
        for (int i = 0; i + 1 < bytes; i += 2) {
            const QChar c(U16(m_directory, at + i));
            if (c.isNull())
                break;
            name += c;
        }
        return name;
    }

    qint64 streamSize(int entry) const
    {
        // Files of the first version keep only the low half of the size.
        const qsizetype at = qsizetype(entry) * DirectoryEntrySize;
        const quint32 low = U32(m_directory, at + 0x78);
        const quint32 high = m_sectorSize == 512 ? 0 : U32(m_directory, at + 0x7C);
        return qint64(low) | qint64(high) << 32;
    }

    const QByteArray& m_bytes;
    qsizetype m_sectorSize = 512;
    qsizetype m_miniSectorSize = 64;
    quint32 m_miniCutoff = 4096;
    qsizetype m_sectorCount = 0;
    std::vector<quint32> m_fat;
    std::vector<quint32> m_miniFat;
    QByteArray m_directory;
    QByteArray m_miniStream;
};

// ---- the workbook's records ----

namespace Record {
constexpr quint16 Dimensions = 0x0200;
constexpr quint16 Formula = 0x0006;
constexpr quint16 Eof = 0x000A;
constexpr quint16 DateMode = 0x0022;
constexpr quint16 FilePass = 0x002F;
constexpr quint16 Continue = 0x003C;
constexpr quint16 BoundSheet = 0x0085;
constexpr quint16 MulRk = 0x00BD;
constexpr quint16 RString = 0x00D6;
constexpr quint16 Xf = 0x00E0;
constexpr quint16 Sst = 0x00FC;
constexpr quint16 LabelSst = 0x00FD;
constexpr quint16 Number = 0x0203;
constexpr quint16 Label = 0x0204;
constexpr quint16 BoolErr = 0x0205;
constexpr quint16 String = 0x0207;
constexpr quint16 Rk = 0x027E;
constexpr quint16 Format = 0x041E;
constexpr quint16 Bof = 0x0809;
} // namespace Record

constexpr quint16 Biff8 = 0x0600;
constexpr quint16 GlobalsKind = 0x0005;
constexpr quint16 WorksheetKind = 0x0010;
constexpr int ColumnLimit = 256;
constexpr int RowLimit = 65536;

// Cuts a text to the characters a cell holds; whether it was longer.
bool CutToCellLimit(QString* text)
{
    if (text->size() <= XlsCellTextLimit)
        return false;
    qsizetype keep = XlsCellTextLimit;
    if (text->at(keep - 1).isHighSurrogate())
        --keep;
    text->truncate(keep);
    return true;
}

// What one text adds to an answer: its length and its UTF-16 characters.
qint64 TextAnswerBytes(const QString& text)
{
    return 4 + 2 * qint64(text.size());
}

// What one cell adds to an answer besides its text: its row, its column and
// the number of its text.
constexpr qint64 CellAnswerBytes = 8;

struct BiffRecord {
    quint16 type = 0;
    QByteArrayView data;
    // The CONTINUE records after it, which carry on its data.
    std::vector<QByteArrayView> continues;
};

// Walks the records of the workbook stream from an offset.
class RecordWalker {
public:
    RecordWalker(const QByteArray& stream, qsizetype at) : m_stream(stream), m_at(at) {}

    bool next(BiffRecord* record)
    {
        if (m_at + 4 > m_stream.size())
            return false;
        record->type = U16(m_stream, m_at);
        record->data = body();
        record->continues.clear();
        while (m_at + 4 <= m_stream.size() && U16(m_stream, m_at) == Record::Continue)
            record->continues.push_back(body());
        return true;
    }

private:
    QByteArrayView body()
    {
        const quint16 length = U16(m_stream, m_at + 2);
        if (m_at + 4 + length > m_stream.size())
            Damaged();
        const QByteArrayView data = QByteArrayView(m_stream).sliced(m_at + 4, length);
        m_at += 4 + length;
        return data;
    }

    const QByteArray& m_stream;
    qsizetype m_at;
};

// A record's data with its CONTINUE records, read as one run of bytes,
// except that characters of a text carried on in the next record start
// with a new flags byte there.
class RecordData {
public:
    explicit RecordData(const BiffRecord& record) : m_record(record) {}

    quint8 u8()
    {
        settle();
        return quint8(current()[m_at++]);
    }
    quint16 u16() { return quint16(u8() | u8() << 8); }
    quint32 u32() { return quint32(u16()) | quint32(u16()) << 16; }
    void skip(qint64 count)
    {
        while (count > 0) {
            settle();
            const qint64 step = std::min<qint64>(count, current().size() - m_at);
            m_at += step;
            count -= step;
        }
    }
    bool atEnd()
    {
        while (m_part < m_record.continues.size() && m_at >= current().size()) {
            ++m_part;
            m_at = 0;
        }
        return m_at >= current().size();
    }

    // A string as the workbook stores one: its character count (a byte or
    // two), its flags and its characters, and the runs and phonetic data of
    // a rich string after them.
    QString text(bool countIsByte = false)
    {
        const quint16 count = countIsByte ? u8() : u16();
        const quint8 flags = u8();
        const quint16 runs = (flags & 0x08) ? u16() : 0;
        const quint32 extra = (flags & 0x04) ? u32() : 0;
        const QString chars = characters(count, flags & 0x01);
        skip(qint64(runs) * 4);
        skip(extra);
        return chars;
    }

    // Characters of one byte each (the low byte of their code) or of two.
    QString characters(int count, bool wide)
    {
        QString chars;
        chars.reserve(count);
        while (count > 0) {
            if (m_at >= current().size()) {
                // The text carries on in the next record, whose first byte
                // says again how wide its characters are.
                if (m_part >= m_record.continues.size())
                    Damaged();
                ++m_part;
                m_at = 0;
                wide = (u8() & 0x01) != 0;
                continue;
            }
            if (wide) {
                const quint16 low = u8();
                chars += QChar(quint16(low | u8() << 8));
            } else {
                chars += QChar(quint16(u8()));
            }
            --count;
        }
        return chars;
    }

private:
    QByteArrayView current() const { return m_part == 0 ? m_record.data : m_record.continues[m_part - 1]; }

    // Moves to the next record's data when this one is read.
    void settle()
    {
        while (m_at >= current().size()) {
            if (m_part >= m_record.continues.size())
                Damaged();
            ++m_part;
            m_at = 0;
        }
    }

    const BiffRecord& m_record;
    size_t m_part = 0;
    qsizetype m_at = 0;
};

// A number in the workbook's compact form: a whole number of 30 bits or
// the high 30 bits of a double, either of them perhaps divided by 100.
double RkValue(quint32 rk)
{
    double value;
    if (rk & 0x02) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100 : value;
}

// Whether a number format shows a date or a time: one of the built-in date
// formats, or one whose codes outside quotes and brackets name a day, a
// month, a year, an hour or a second.
bool IsDateFormatCode(const QString& code)
{
    bool quoted = false;
    bool bracket = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) {
            quoted = c != QLatin1Char('"');
        } else if (bracket) {
            bracket = c != QLatin1Char(']');
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('[')) {
            // [h], [m] and [s] are elapsed times; other brackets hold a
            // colour or a condition.
            const QString inside = code.mid(i + 1, 2).toLower();
            if (inside == QLatin1String("h]") || inside == QLatin1String("m]") || inside == QLatin1String("s]"))
                return true;
            bracket = true;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i; // the next character is shown as it is, or is a fill
        } else if (QStringLiteral("dmyhsDMYHS").contains(c)) {
            return true;
        }
    }
    return false;
}

bool IsBuiltInDateFormat(quint16 id)
{
    return (id >= 14 && id <= 22) || (id >= 45 && id <= 47);
}

// A date serial number of the workbook as text.
QString DateText(double serial, bool from1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 2958465) // past 9999-12-31
        return XlsNumberText(serial);
    qint64 seconds = qint64(std::llround(serial * 86400.0));
    qint64 days = seconds / 86400;
    seconds %= 86400;
    QDate date;
    if (from1904) {
        date = QDate(1904, 1, 1).addDays(days);
    } else if (days == 60) {
        // The day the 1900 date system counts though it never was.
        date = QDate();
    } else {
        date = QDate(1899, 12, days < 60 ? 31 : 30).addDays(days);
    }
    const QString time = QTime(0, 0).addSecs(int(seconds)).toString(QStringLiteral("HH:mm:ss"));
    if (days == 0)
        return time;
    const QString day = date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("1900-02-29");
    return seconds == 0 ? day : day + QLatin1Char(' ') + time;
}

struct SheetEntry {
    QString name;
    quint32 offset = 0;
};

class WorkbookReader {
public:
    explicit WorkbookReader(const QByteArray& stream) : m_stream(stream) {}

    std::vector<SheetEntry> readGlobals()
    {
        RecordWalker walker(m_stream, 0);
        BiffRecord record;
        if (!walker.next(&record) || record.type != Record::Bof)
            Fail(QStringLiteral("The file is not an Excel 97-2003 workbook"));
        if (U16(record.data, 0) != Biff8 || U16(record.data, 2) != GlobalsKind)
            Fail(QStringLiteral("The workbook is of a version before Excel 97; save it as an Excel 97-2003 workbook"));
        std::vector<SheetEntry> sheets;
        while (walker.next(&record) && record.type != Record::Eof) {
            switch (record.type) {
            case Record::FilePass: Fail(QStringLiteral("The workbook is protected by a password"));
            case Record::DateMode: m_from1904 = U16(record.data, 0) == 1; break;
            case Record::Format: {
                RecordData data(record);
                const quint16 id = data.u16();
                m_formats[id] = data.text();
                break;
            }
            case Record::Xf: m_xfFormats.push_back(U16(record.data, 2)); break;
            case Record::Sst: readStrings(record); break;
            case Record::BoundSheet: {
                RecordData data(record);
                SheetEntry entry;
                entry.offset = data.u32();
                data.u8(); // shown or hidden: a hidden sheet is listed too
                const quint8 kind = data.u8();
                entry.name = data.text(true);
                if (kind == 0)
                    sheets.push_back(entry);
                break;
            }
            default: break;
            }
        }
        return sheets;
    }

    // The cells, used range and cut texts of one worksheet.
    void readSheet(const SheetEntry& entry, XlsSheet* sheet)
    {
        RecordWalker walker(m_stream, qsizetype(entry.offset));
        BiffRecord record;
        if (!walker.next(&record) || record.type != Record::Bof || U16(record.data, 2) != WorksheetKind)
            Fail(QStringLiteral("The sheet %1 is damaged: it cannot be found in the workbook").arg(entry.name));
        std::vector<XlsCell> cells;
        std::vector<bool> cut;
        // One cell per position: a cell stored again replaces the one before.
        QHash<quint32, quint32> where;
        // What the answer will come to, known as the cells are read: past
        // its limit the sheet is refused before more is held.
        qint64 answerBytes = 0;
        std::vector<bool> stringCounted(m_strings.size(), false);
        auto count = [&answerBytes](qint64 bytes) {
            answerBytes += bytes;
            if (answerBytes > XlsAnswerLimit)
                Fail(XlsTooLargeText());
        };
        auto put = [&](int row, int column, QString text, bool wasCut) {
            if (column >= ColumnLimit)
                return;
            wasCut = CutToCellLimit(&text) || wasCut;
            const quint32 key = quint32(row) << 8 | quint32(column);
            const auto found = where.constFind(key);
            if (found != where.constEnd()) {
                cells[*found].text = std::move(text);
                cut[*found] = wasCut;
                return;
            }
            count(CellAnswerBytes);
            where.insert(key, quint32(cells.size()));
            cells.push_back(XlsCell{row, column, std::move(text)});
            cut.push_back(wasCut);
        };
        auto add = [&](int row, int column, QString text) {
            if (column >= ColumnLimit)
                return;
            const bool wasCut = CutToCellLimit(&text);
            count(TextAnswerBytes(text));
            put(row, column, std::move(text), wasCut);
        };
        int depth = 0; // inside a chart kept in the sheet, whose records are its own
        bool stringPending = false;
        XlsCell pending;
        while (walker.next(&record)) {
            if (record.type == Record::Bof) {
                ++depth;
                continue;
            }
            if (record.type == Record::Eof) {
                if (depth == 0)
                    break;
                --depth;
                continue;
            }
            if (depth > 0)
                continue;
            RecordData data(record);
            switch (record.type) {
            case Record::Dimensions: {
                const quint32 firstRow = data.u32(), rowEnd = data.u32();
                const quint16 firstColumn = data.u16(), columnEnd = data.u16();
                // A range that fits no sheet is no range.
                if (firstRow < rowEnd && rowEnd <= RowLimit && firstColumn < columnEnd && columnEnd <= ColumnLimit) {
                    sheet->firstRow = int(firstRow);
                    sheet->rowEnd = int(rowEnd);
                    sheet->firstColumn = firstColumn;
                    sheet->columnEnd = columnEnd;
                } else {
                    sheet->firstRow = sheet->rowEnd = sheet->firstColumn = sheet->columnEnd = 0;
                }
                break;
            }
            case Record::LabelSst: {
                const quint16 row = data.u16(), column = data.u16();
                data.u16();
                const quint32 index = data.u32();
                if (index >= m_strings.size()) {
                    put(row, column, QString(), false);
                    break;
                }
                // A shared text is held, and answered, once for all its cells.
                if (column < ColumnLimit && !stringCounted[index]) {
                    stringCounted[index] = true;
                    count(TextAnswerBytes(m_strings[index]));
                }
                put(row, column, m_strings[index], m_stringCut[index]);
                break;
            }
            case Record::Label:
            case Record::RString: {
                const quint16 row = data.u16(), column = data.u16();
                data.u16();
                add(row, column, data.text());
                break;
            }
            case Record::Number: {
                const quint16 row = data.u16(), column = data.u16(), xf = data.u16();
                add(row, column, numberText(F64(record.data, 6), xf));
                break;
            }
            case Record::Rk: {
                const quint16 row = data.u16(), column = data.u16(), xf = data.u16();
                add(row, column, numberText(RkValue(data.u32()), xf));
                break;
            }
            case Record::MulRk: {
                const quint16 row = data.u16(), first = data.u16();
                const qsizetype values = (record.data.size() - 6) / 6;
                for (qsizetype i = 0; i < values; ++i) {
                    const quint16 xf = data.u16();
                    add(row, first + int(i), numberText(RkValue(data.u32()), xf));
                }
                break;
            }
            case Record::BoolErr: {
                const quint16 row = data.u16(), column = data.u16();
                data.u16();
                const quint8 value = data.u8();
                if (data.u8() == 0)
                    add(row, column, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
                break;
            }
            case Record::Formula: {
                stringPending = false;
                const quint16 row = data.u16(), column = data.u16(), xf = data.u16();
                // The result the formula last showed: a number, or a mark
                // that says what it is (a text in the STRING record next).
                if (U16(record.data, 12) != 0xFFFF) {
                    add(row, column, numberText(F64(record.data, 6), xf));
                    break;
                }
                switch (quint8(record.data[6])) {
                case 0:
                    stringPending = true;
                    pending = XlsCell{row, column, QString()};
                    break;
                case 1: add(row, column, record.data[8] ? QStringLiteral("TRUE") : QStringLiteral("FALSE")); break;
                default: put(row, column, QString(), false); break; // an error value or an empty text
                }
                break;
            }
            case Record::String:
                if (stringPending)
                    add(pending.row, pending.column, data.text());
                stringPending = false;
                break;
            default: break;
            }
        }
        sheet->cells.clear();
        sheet->cutCells = 0;
        for (size_t i = 0; i < cells.size(); ++i) {
            if (cells[i].text.isEmpty())
                continue;
            sheet->cutCells += cut[i] ? 1 : 0;
            sheet->cells.push_back(std::move(cells[i]));
        }
    }

private:
    void readStrings(const BiffRecord& record)
    {
        RecordData data(record);
        data.u32(); // how often strings are used in all
        const quint32 unique = data.u32();
        // A table shorter than it says stops where its records end; cells
        // that name a string beyond it are empty.
        for (quint32 i = 0; i < unique && !data.atEnd(); ++i) {
            QString text = data.text();
            // Cut once here, so that the cells naming it share the cut text.
            m_stringCut.push_back(CutToCellLimit(&text));
            m_strings.push_back(std::move(text));
        }
    }

    QString numberText(double value, quint16 xf)
    {
        if (isDateFormat(xf))
            return DateText(value, m_from1904);
        return XlsNumberText(value);
    }

    bool isDateFormat(quint16 xf)
    {
        if (xf >= m_xfFormats.size())
            return false;
        const quint16 format = m_xfFormats[xf];
        const auto known = m_dateFormats.find(format);
        if (known != m_dateFormats.end())
            return known->second;
        const auto code = m_formats.find(format);
        const bool date = code != m_formats.end() ? IsDateFormatCode(code->second) : IsBuiltInDateFormat(format);
        m_dateFormats.emplace(format, date);
        return date;
    }

    const QByteArray& m_stream;
    bool m_from1904 = false;
    std::vector<QString> m_strings;
    std::vector<bool> m_stringCut;
    std::vector<quint16> m_xfFormats;
    std::map<quint16, QString> m_formats;
    std::map<quint16, bool> m_dateFormats;
};

constexpr quint32 AnswerMark = 0x504C5832; // "PLX2"

// A sheet's texts, each once, and for each cell the number of its text.
struct SheetTexts {
    std::vector<const QString*> texts;
    std::vector<quint32> cellText;
};

SheetTexts TextsOf(const XlsSheet& sheet)
{
    SheetTexts shared;
    QHash<QString, quint32> numbers;
    shared.cellText.reserve(sheet.cells.size());
    for (const XlsCell& cell : sheet.cells) {
        const auto known = numbers.constFind(cell.text);
        if (known != numbers.constEnd()) {
            shared.cellText.push_back(*known);
            continue;
        }
        const quint32 number = quint32(shared.texts.size());
        numbers.insert(cell.text, number);
        shared.texts.push_back(&cell.text);
        shared.cellText.push_back(number);
    }
    return shared;
}

qint64 StreamedTextBytes(const QString& text)
{
    return text.isNull() ? 4 : TextAnswerBytes(text);
}

} // namespace

bool ReadXlsBook(const QByteArray& bytes, XlsBook* book, QString* error, int sheet)
{
    try {
        const CompoundFile file(bytes);
        QByteArray stream;
        if (!file.stream(QStringLiteral("Workbook"), &stream)) {
            if (file.stream(QStringLiteral("Book"), &stream))
                Fail(QStringLiteral(
                    "The workbook is of a version before Excel 97; save it as an Excel 97-2003 workbook"));
            Fail(QStringLiteral("The file is not an Excel 97-2003 workbook"));
        }
        WorkbookReader reader(stream);
        const std::vector<SheetEntry> entries = reader.readGlobals();
        if (sheet >= 0 && size_t(sheet) >= entries.size())
            Fail(QStringLiteral("The workbook has no sheet %1").arg(sheet + 1));
        XlsBook read;
        for (size_t i = 0; i < entries.size(); ++i) {
            XlsSheet one;
            one.name = entries[i].name;
            if (sheet == XlsEverySheet || size_t(sheet) == i)
                reader.readSheet(entries[i], &one);
            read.sheets.push_back(std::move(one));
        }
        *book = std::move(read);
        return true;
    } catch (const Unreadable& unreadable) {
        if (error)
            *error = unreadable.reason;
    } catch (const std::bad_alloc&) {
        if (error)
            *error = XlsTooLargeText();
    }
    return false;
}

QString XlsTooLargeText()
{
    return QStringLiteral("The workbook is too large to be read");
}

QString XlsNumberText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (value != std::floor(value))
        return QString::number(value, 'g', QLocale::FloatingPointShortest);
    // Whole numbers up to 2^53 are exact; beyond, a double holds fewer
    // digits than the number has places: those digits, then zeros.
    if (std::fabs(value) <= 9007199254740992.0)
        return QString::number(qint64(value));
    const QString shortest = QString::number(value, 'e', QLocale::FloatingPointShortest);
    const qsizetype e = shortest.indexOf(QLatin1Char('e'));
    QString digits = shortest.left(e);
    const bool negative = digits.startsWith(QLatin1Char('-'));
    digits.remove(QLatin1Char('-')).remove(QLatin1Char('.'));
    const int exponent = shortest.mid(e + 1).toInt();
    digits = digits.leftJustified(exponent + 1, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + digits : digits;
}

bool WriteXlsAnswer(QIODevice& out, const XlsAnswer& answer)
{
    QDataStream stream(&out);
    stream.setVersion(QDataStream::Qt_6_4);
    stream << AnswerMark << answer.read << answer.error << qint32(answer.book.sheets.size());
    for (const XlsSheet& sheet : answer.book.sheets) {
        stream << sheet.name << qint32(sheet.cutCells) << qint32(sheet.firstRow) << qint32(sheet.rowEnd)
               << qint32(sheet.firstColumn) << qint32(sheet.columnEnd);
        const SheetTexts shared = TextsOf(sheet);
        stream << quint32(shared.texts.size());
        for (const QString* text : shared.texts)
            stream << *text;
        stream << quint32(sheet.cells.size());
        for (size_t i = 0; i < sheet.cells.size(); ++i)
            stream << quint16(sheet.cells[i].row) << quint16(sheet.cells[i].column) << shared.cellText[i];
    }
    return stream.status() == QDataStream::Ok;
}

qint64 XlsAnswerSize(const XlsAnswer& answer)
{
    qint64 size = 4 + 1 + StreamedTextBytes(answer.error) + 4;
    for (const XlsSheet& sheet : answer.book.sheets) {
        size += StreamedTextBytes(sheet.name) + 5 * 4 + 4 + 4 + CellAnswerBytes * qint64(sheet.cells.size());
        for (const QString* text : TextsOf(sheet).texts)
            size += StreamedTextBytes(*text);
    }
    return size;
}

bool ReadXlsAnswer(const QByteArray& bytes, XlsAnswer* answer)
{
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_6_4);
    quint32 mark = 0;
    XlsAnswer read;
    qint32 sheets = 0;
    stream >> mark >> read.read >> read.error >> sheets;
    if (mark != AnswerMark || sheets < 0)
        return false;
    for (qint32 s = 0; s < sheets && stream.status() == QDataStream::Ok; ++s) {
        XlsSheet sheet;
        stream >> sheet.name >> sheet.cutCells >> sheet.firstRow >> sheet.rowEnd >> sheet.firstColumn
            >> sheet.columnEnd;
        const bool noRange = sheet.firstRow == 0 && sheet.rowEnd == 0 && sheet.firstColumn == 0 && sheet.columnEnd == 0;
        const bool range = sheet.firstRow >= 0 && sheet.firstRow < sheet.rowEnd && sheet.rowEnd <= RowLimit
            && sheet.firstColumn >= 0 && sheet.firstColumn < sheet.columnEnd && sheet.columnEnd <= ColumnLimit;
        if (sheet.cutCells < 0 || !(noRange || range))
            return false;
        // Each text once; the cells share it.
        quint32 count = 0;
        stream >> count;
        std::vector<QString> texts;
        for (quint32 t = 0; t < count && stream.status() == QDataStream::Ok; ++t) {
            QString text;
            stream >> text;
            texts.push_back(std::move(text));
        }
        stream >> count;
        for (quint32 c = 0; c < count && stream.status() == QDataStream::Ok; ++c) {
            quint16 row = 0, column = 0;
            quint32 text = 0;
            stream >> row >> column >> text;
            if (stream.status() != QDataStream::Ok)
                break;
            if (column >= ColumnLimit || text >= texts.size())
                return false;
            sheet.cells.push_back(XlsCell{row, column, texts[text]});
        }
        read.book.sheets.push_back(std::move(sheet));
    }
    if (stream.status() != QDataStream::Ok || !stream.atEnd())
        return false;
    *answer = std::move(read);
    return true;
}
