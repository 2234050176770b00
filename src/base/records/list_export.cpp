#include "base/records/list_export.h"

#include <QAbstractItemModel>
#include <QIODevice>
#include <QXmlStreamWriter>

namespace {

// A short write counts as a failure just like an error result, since the byte counts must match.
bool WriteAll(QIODevice& out, const QByteArray& bytes, QString* error)
{
    if (out.write(bytes) == bytes.size())
        return true;
    if (error)
        *error = out.errorString();
    return false;
}

bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A sign followed by a number as phones are written: digits, blanks, dots,
// hyphens and parentheses.
bool IsSignedNumber(const QString& text)
{
    // The sign at index 0 was already seen by the caller. A digit must follow it at once, so "+1
    // (20) 3.4-5" passes, while "-(5)" fails here and "-1+2" fails in the loop at its second sign.
    if (text.size() < 2 || !IsAsciiDigit(text[1]))
        return false;
    for (int i = 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!IsAsciiDigit(c) && c != QLatin1Char(' ') && c != QLatin1Char('.') && c != QLatin1Char('-')
            && c != QLatin1Char('(') && c != QLatin1Char(')'))
            return false;
    }
    return true;
}

bool LooksLikeFormula(const QString& text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text[0];
    if (first == QLatin1Char('=') || first == QLatin1Char('@') || first == QLatin1Char('\t')
        || first == QLatin1Char('\r'))
        return true;
    if (first == QLatin1Char('+') || first == QLatin1Char('-'))
        return !IsSignedNumber(text);
    return false;
}

// Gathers the text of a file and hands it to the device in pieces, so that
// a long list never stands whole in memory.
class ChunkedText {
public:
    ChunkedText(QIODevice& out, QString* error) : m_out(out), m_error(error) { m_text.reserve(2 * ChunkUnits); }

    QString& text() { return m_text; }
    bool ok() const { return m_ok; }
    // Writes what was gathered once it is a piece's worth.
    bool flushWhenFull() { return m_text.size() < ChunkUnits || flush(); }
    bool flush()
    {
        if (m_ok && !m_text.isEmpty())
            m_ok = WriteAll(m_out, m_text.toUtf8(), m_error);
        m_text.resize(0);
        return m_ok;
    }
    bool writeBytes(const QByteArray& bytes)
    {
        if (m_ok)
            m_ok = WriteAll(m_out, bytes, m_error);
        return m_ok;
    }

private:
    static constexpr qsizetype ChunkUnits = 1 << 16;
    QIODevice& m_out;
    QString* m_error;
    QString m_text;
    bool m_ok = true;
};

void AppendCsvValue(QString& line, const QString& text)
{
    const bool formula = LooksLikeFormula(text);
    bool quoted = false;
    for (QChar c : text) {
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            quoted = true;
            break;
        }
    }
    if (quoted)
        line += QLatin1Char('"');
    if (formula)
        line += QLatin1Char('\'');
    if (!quoted) {
        line += text;
        return;
    }
    for (QChar c : text) {
        if (c == QLatin1Char('"'))
            line += QLatin1Char('"');
        line += c;
    }
    line += QLatin1Char('"');
}

void AppendCsvLine(QString& text, const QStringList& values)
{
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        AppendCsvValue(text, values[i]);
    }
    text += QStringLiteral("\r\n");
}

void AppendHtmlEscaped(QString& html, const QString& text)
{
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'<': html += QStringLiteral("&lt;"); break;
        case u'>': html += QStringLiteral("&gt;"); break;
        case u'&': html += QStringLiteral("&amp;"); break;
        case u'"': html += QStringLiteral("&quot;"); break;
        default: html += c; break;
        }
    }
}

bool IsNameStart(char32_t c)
{
    // These are the XML 1.0 name start ranges without the colon, which would be read as a
    // namespace separator; EncodeXmlName therefore writes it as _x003A_. The gaps at 0xD7 and 0xF7
    // are the multiplication and division signs.
    return (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6)
        || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D)
        || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F)
        || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF)
        || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(char32_t c)
{
    // Digits, the hyphen and the dot are allowed after the first place only, so "7a" becomes
    // "_x0037_a" while "a7" stays as it is.
    return IsNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 || (c >= 0x300 && c <= 0x36F)
        || (c >= 0x203F && c <= 0x2040);
}

// Characters an XML 1.0 document can carry.
bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// The text with U+FFFD in place of every character an XML document cannot
// carry (a control character, a lone surrogate).
QString XmlSafe(const QString& text)
{
    QString safe;
    safe.reserve(text.size());
    for (char32_t c : text.toUcs4()) {
        if (!IsXmlChar(c))
            c = 0xFFFD;
        safe += QString::fromUcs4(&c, 1);
    }
    return safe;
}

// The length test comes first, so the loop never indexes past the end of a name that is cut off
// inside an escape.
bool IsHex(const QString& text, int from, int count)
{
    if (from + count > text.size())
        return false;
    for (int i = from; i < from + count; ++i) {
        const QChar c = text[i];
        if (!IsAsciiDigit(c) && !(c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            && !(c >= QLatin1Char('a') && c <= QLatin1Char('f')))
            return false;
    }
    return true;
}

} // namespace

QStringList ModelRows::headings() const
{
    QStringList headings;
    for (int c = 0; c < m_model.columnCount(); ++c)
        headings << m_model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return headings;
}

int ModelRows::rowCount() const
{
    return m_model.rowCount();
}

void ModelRows::rowTexts(int row, QStringList& cells) const
{
    const int columns = m_model.columnCount();
    cells.resize(columns);
    for (int c = 0; c < columns; ++c)
        cells[c] = m_model.data(m_model.index(row, c), Qt::DisplayRole).toString();
}

ExportTable TableOfModel(const QAbstractItemModel& model)
{
    const ModelRows source(model);
    ExportTable table;
    table.headings = source.headings();
    const int rows = source.rowCount();
    table.rows.resize(size_t(rows));
    for (int r = 0; r < rows; ++r)
        source.rowTexts(r, table.rows[size_t(r)]);
    return table;
}

QString CsvValue(const QString& text)
{
    QString value;
    AppendCsvValue(value, text);
    return value;
}

bool WriteCsv(QIODevice& out, const ExportRows& rows, QString* error)
{
    ChunkedText file(out, error);
    if (!file.writeBytes(QByteArrayLiteral("\xEF\xBB\xBF")))
        return false;
    AppendCsvLine(file.text(), rows.headings());
    QStringList cells;
    const int count = rows.rowCount();
    for (int r = 0; r < count && file.ok(); ++r) {
        rows.rowTexts(r, cells);
        AppendCsvLine(file.text(), cells);
        file.flushWhenFull();
    }
    return file.flush();
}

bool WriteCsv(QIODevice& out, const ExportTable& table, QString* error)
{
    return WriteCsv(out, TableRows(table), error);
}

bool WriteHtml(QIODevice& out, const ExportRows& rows, bool startsPage, const QString& title, QString* error)
{
    ChunkedText file(out, error);
    QString& html = file.text();
    if (startsPage) {
        html += QStringLiteral("<!DOCTYPE html>\n<meta charset=\"utf-8\">\n<title>");
        AppendHtmlEscaped(html, title.isEmpty() ? QStringLiteral("Export") : title);
        html += QStringLiteral("</title>\n");
    }
    html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n<thead>\n<tr>");
    for (const QString& heading : rows.headings()) {
        html += QStringLiteral("<th>");
        AppendHtmlEscaped(html, heading);
        html += QStringLiteral("</th>");
    }
    html += QStringLiteral("</tr>\n</thead>\n<tbody>\n");
    QStringList cells;
    const int count = rows.rowCount();
    for (int r = 0; r < count && file.ok(); ++r) {
        rows.rowTexts(r, cells);
        html += QStringLiteral("<tr>");
        for (const QString& cell : cells) {
            html += QStringLiteral("<td>");
            AppendHtmlEscaped(html, cell);
            html += QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>\n");
        file.flushWhenFull();
    }
    html += QStringLiteral("</tbody>\n</table>\n");
    return file.flush();
}

bool WriteHtml(QIODevice& out, const ExportTable& table, bool startsPage, const QString& title, QString* error)
{
    return WriteHtml(out, TableRows(table), startsPage, title, error);
}

QString EncodeXmlName(const QString& text)
{
    QString name;
    name.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character beyond the first plane is one pair of units; a unit of
        // a pair that is not whole stands for itself, so that no two texts
        // give one name.
        char32_t c = text[i].unicode();
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (pair)
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
        const bool escapedUnderscore = c == '_' && i + 1 < text.size() && text[i + 1] == QLatin1Char('x');
        // Beyond the first plane names are encoded: not every XML reader
        // takes such a character in a name; nor the replacement mark.
        const bool allowed = c < 0xFFFD && !QChar::isSurrogate(c) && (i == 0 ? IsNameStart(c) : IsNameChar(c));
        if (allowed && !escapedUnderscore) {
            name += QChar(char16_t(c));
        } else {
            const int digits = c > 0xFFFF ? 8 : 4;
            name += QStringLiteral("_x")
                + QString::number(uint(c), 16).toUpper().rightJustified(digits, QLatin1Char('0')) + QLatin1Char('_');
        }
        if (pair)
            ++i;
    }
    return name;
}

QString DecodeXmlName(const QString& name)
{
    QString text;
    int i = 0;
    while (i < name.size()) {
        if (name[i] == QLatin1Char('_') && i + 1 < name.size() && name[i + 1] == QLatin1Char('x')) {
            int digits = 0;
            if (IsHex(name, i + 2, 4) && i + 6 < name.size() && name[i + 6] == QLatin1Char('_'))
                digits = 4;
            else if (IsHex(name, i + 2, 8) && i + 10 < name.size() && name[i + 10] == QLatin1Char('_'))
                digits = 8;
            if (digits > 0) {
                const char32_t code = name.mid(i + 2, digits).toUInt(nullptr, 16);
                // A unit of a broken pair comes back as that unit.
                if (code <= 0xFFFF)
                    text += QChar(char16_t(code));
                else
                    text += QString::fromUcs4(&code, 1);
                i += digits + 3;
                continue;
            }
        }
        text += name[i];
        ++i;
    }
    return text;
}

bool WriteClientXml(QIODevice& out, const XmlClientSource& clients, QString* error)
{
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(EncodeXmlName(QStringLiteral("Client List")));
    clients([&xml](const XmlClient& client) {
        if (client.name.isEmpty() || xml.hasError())
            return;
        // The name's encoding carries every character (a control character
        // as _x0001_); only the attribute values need the replacement mark.
        xml.writeEmptyElement(EncodeXmlName(client.name));
        xml.writeAttribute(QStringLiteral("Phone"), XmlSafe(client.phone));
        xml.writeAttribute(QStringLiteral("Group"), XmlSafe(client.group));
    });
    xml.writeEndElement();
    xml.writeEndDocument();
    if (xml.hasError()) {
        if (error)
            *error = out.errorString().isEmpty() ? QStringLiteral("The XML document could not be written")
                                                 : out.errorString();
        return false;
    }
    return true;
}

bool WriteClientXml(QIODevice& out, const std::vector<XmlClient>& clients, QString* error)
{
    return WriteClientXml(
        out,
        [&clients](const XmlClientVisitor& visit) {
            for (const XmlClient& client : clients)
                visit(client);
        },
        error);
}
