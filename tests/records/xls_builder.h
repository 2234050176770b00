#pragma once

// Makes Excel 97-2003 workbooks record by record, for the tests whose
// workbooks no spreadsheet program writes: hostile ones (a long shared text
// named by many cells, a chain of sectors that points at itself, a value far
// to the right of every row) and unusual ones (a table that starts below and
// to the right of A1).
//
//     XlsBuilder book;
//     const int sheet = book.sheet("Clients");
//     book.dimensions(sheet, 2, 5, 1, 3);          // B3:C5
//     book.text(sheet, 2, 1, "Name");
//     const QByteArray file = XlsFile(book.stream());

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <vector>

namespace RecordsTest {

class XlsBuilder {
public:
    // A text of the shared string table; returns its number.
    int sharedString(const QString& text)
    {
        m_strings.push_back(text);
        return int(m_strings.size()) - 1;
    }
    // A worksheet, after those made before; returns its position.
    int sheet(const QString& name)
    {
        m_sheets.push_back(Sheet{name, {}});
        return int(m_sheets.size()) - 1;
    }
    // The used range the sheet records: rows firstRow to rowEnd - 1,
    // columns firstColumn to columnEnd - 1 (0-based).
    void dimensions(int sheet, quint32 firstRow, quint32 rowEnd, quint16 firstColumn, quint16 columnEnd)
    {
        QByteArray data;
        put32(data, firstRow);
        put32(data, rowEnd);
        put16(data, firstColumn);
        put16(data, columnEnd);
        put16(data, 0);
        m_sheets[size_t(sheet)].records += record(0x0200, data);
    }
    // A cell naming a shared string.
    void shared(int sheet, quint16 row, quint16 column, quint32 string)
    {
        QByteArray data = cellStart(row, column);
        put32(data, string);
        m_sheets[size_t(sheet)].records += record(0x00FD, data);
    }
    // A cell holding its own text (of a record's length at most).
    void text(int sheet, quint16 row, quint16 column, const QString& text)
    {
        QByteArray data = cellStart(row, column);
        put16(data, quint16(text.size()));
        data += '\x01';
        data += utf16(text);
        m_sheets[size_t(sheet)].records += record(0x0204, data);
    }
    void number(int sheet, quint16 row, quint16 column, double value)
    {
        QByteArray data = cellStart(row, column);
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        put32(data, quint32(bits));
        put32(data, quint32(bits >> 32));
        m_sheets[size_t(sheet)].records += record(0x0203, data);
    }

    // The workbook stream: the globals (the shared strings, carried on in
    // CONTINUE records past a record's length, and the sheets' names), then
    // each sheet.
    QByteArray stream() const
    {
        QByteArray globals = record(0x0809, bof(0x0005)) + sst();
        std::vector<qsizetype> offsets;
        for (const Sheet& sheet : m_sheets) {
            offsets.push_back(globals.size() + 4); // the offset field of this BOUNDSHEET
            QByteArray data(4, '\0');
            data += '\0'; // shown
            data += '\0'; // a worksheet
            data += char(sheet.name.size());
            data += '\x01';
            data += utf16(sheet.name);
            globals += record(0x0085, data);
        }
        globals += record(0x000A, {});
        QByteArray stream = globals;
        for (size_t i = 0; i < m_sheets.size(); ++i) {
            qToLittleEndian(quint32(stream.size()), stream.data() + offsets[i]);
            stream += record(0x0809, bof(0x0010)) + m_sheets[i].records + record(0x000A, {});
        }
        return stream;
    }

    static QByteArray record(quint16 type, const QByteArray& data)
    {
        QByteArray bytes;
        put16(bytes, type);
        put16(bytes, quint16(data.size()));
        return bytes + data;
    }

private:
    struct Sheet {
        QString name;
        QByteArray records;
    };

    static void put16(QByteArray& bytes, quint16 value)
    {
        bytes += char(value & 0xFF);
        bytes += char(value >> 8);
    }
    static void put32(QByteArray& bytes, quint32 value)
    {
        put16(bytes, quint16(value));
        put16(bytes, quint16(value >> 16));
    }
    static QByteArray utf16(const QString& text)
    {
        QByteArray bytes;
        for (QChar c : text)
            put16(bytes, c.unicode());
        return bytes;
    }
    static QByteArray cellStart(quint16 row, quint16 column)
    {
        QByteArray data;
        put16(data, row);
        put16(data, column);
        put16(data, 0); // no format
        return data;
    }
    static QByteArray bof(quint16 kind)
    {
        QByteArray data;
        put16(data, 0x0600);
        put16(data, kind);
        put16(data, 0x0DBB);
        put16(data, 0x07CC);
        put32(data, 0);
        put32(data, 6);
        return data;
    }

    // The shared strings, split as the format wants: a string's count and
    // flags stay in one record, its characters may go on in the next, which
    // starts with the flags again. Characters of one byte each where all
    // fit in one, else of two.
    QByteArray sst() const
    {
        constexpr qsizetype MaxData = 8224;
        std::vector<QByteArray> parts(1);
        put32(parts[0], quint32(m_strings.size()));
        put32(parts[0], quint32(m_strings.size()));
        for (const QString& text : m_strings) {
            const bool wide = std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xFF; });
            const char flags = wide ? '\x01' : '\0';
            const QByteArray chars = wide ? utf16(text) : text.toLatin1();
            const qsizetype unit = wide ? 2 : 1;
            if (parts.back().size() + 3 + unit > MaxData)
                parts.emplace_back();
            put16(parts.back(), quint16(text.size()));
            parts.back() += flags;
            qsizetype at = 0;
            while (at < chars.size()) {
                const qsizetype room = (MaxData - parts.back().size()) / unit * unit;
                if (room <= 0) {
                    parts.emplace_back(1, flags);
                    continue;
                }
                const qsizetype n = std::min(room, chars.size() - at);
                parts.back() += chars.mid(at, n);
                at += n;
            }
        }
        QByteArray bytes;
        for (size_t i = 0; i < parts.size(); ++i)
            bytes += record(i == 0 ? 0x00FC : 0x003C, parts[i]);
        return bytes;
    }

    std::vector<QString> m_strings;
    std::vector<Sheet> m_sheets;
};

// A compound file of 512-byte sectors that holds one stream, "Workbook".
// With selfPointing, the stream's first sector names itself as the next, and
// the stream claims claimedSize bytes (a file made of that, padded with
// zeros to a size, is a small file on a disk that keeps it sparse).
inline QByteArray XlsFile(QByteArray stream, bool selfPointing = false, quint32 claimedSize = 0)
{
    constexpr quint32 EndOfChain = 0xFFFFFFFE, Free = 0xFFFFFFFF, FatSector = 0xFFFFFFFD;
    const quint32 streamSize = selfPointing ? claimedSize : quint32(std::max<qsizetype>(stream.size(), 4096));
    stream.resize(std::max<qsizetype>(((stream.size() + 511) / 512) * 512, 4096), '\0');
    const quint32 streamSectors = quint32(stream.size() / 512);
    quint32 fatSectors = 1;
    while (fatSectors * 128 < fatSectors + 1 + streamSectors)
        ++fatSectors;
    const quint32 directory = fatSectors;
    const quint32 first = fatSectors + 1;

    std::vector<quint32> fat(fatSectors * 128, Free);
    for (quint32 i = 0; i < fatSectors; ++i)
        fat[i] = FatSector;
    fat[directory] = EndOfChain;
    for (quint32 i = 0; i < streamSectors; ++i)
        fat[first + i] = i + 1 < streamSectors ? first + i + 1 : EndOfChain;
    if (selfPointing)
        fat[first] = first;

    QByteArray header(512, '\0');
    auto put16 = [](QByteArray& bytes, int at, quint16 v) { qToLittleEndian(v, bytes.data() + at); };
    auto put32 = [](QByteArray& bytes, int at, quint32 v) { qToLittleEndian(v, bytes.data() + at); };
    std::memcpy(header.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    put16(header, 0x18, 0x003E);
    put16(header, 0x1A, 0x0003);
    put16(header, 0x1C, 0xFFFE);
    put16(header, 0x1E, 9);
    put16(header, 0x20, 6);
    put32(header, 0x2C, fatSectors);
    put32(header, 0x30, directory);
    put32(header, 0x38, 4096);
    put32(header, 0x3C, EndOfChain);
    put32(header, 0x44, EndOfChain);
    for (int i = 0; i < 109; ++i)
        put32(header, 0x4C + 4 * i, quint32(i) < fatSectors ? quint32(i) : Free);

    QByteArray fatBytes(int(fat.size() * 4), '\0');
    for (size_t i = 0; i < fat.size(); ++i)
        put32(fatBytes, int(i * 4), fat[i]);

    QByteArray entries(512, '\0');
    auto entry = [&](int index, const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
        const int at = index * 128;
        for (int i = 0; i < name.size(); ++i)
            put16(entries, at + 2 * i, name[i].unicode());
        put16(entries, at + 0x40, quint16((name.size() + 1) * 2));
        entries[at + 0x42] = char(type);
        entries[at + 0x43] = 1;
        put32(entries, at + 0x44, Free);
        put32(entries, at + 0x48, Free);
        put32(entries, at + 0x4C, child);
        put32(entries, at + 0x74, start);
        put32(entries, at + 0x78, size);
    };
    entry(0, QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
    entry(1, QStringLiteral("Workbook"), 2, Free, first, streamSize);
    for (int i = 2; i < 4; ++i)
        entry(i, QString(), 0, Free, 0, 0);
    return header + fatBytes + entries + stream;
}

} // namespace RecordsTest
