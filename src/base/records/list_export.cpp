#include "base/records/list_export.h"

#include <QAbstractItemModel>
#include <QBuffer>
#include <QIODevice>
#include <QXmlStreamWriter>

namespace {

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

QString CsvLine(const QStringList& values)
{
    QStringList cells;
    cells.reserve(values.size());
    for (const QString& value : values)
        cells << CsvValue(value);
    return cells.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

bool IsNameStart(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6)
        || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D)
        || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F)
        || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF)
        || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(char32_t c)
{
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

ExportTable TableOfModel(const QAbstractItemModel& model)
{
    ExportTable table;
    const int columns = model.columnCount();
    for (int c = 0; c < columns; ++c)
        table.headings << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    const int rows = model.rowCount();
    table.rows.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << model.data(model.index(r, c), Qt::DisplayRole).toString();
        table.rows.push_back(std::move(row));
    }
    return table;
}

QString CsvValue(const QString& text)
{
    QString value = LooksLikeFormula(text) ? QLatin1Char('\'') + text : text;
    if (value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('"')) || value.contains(QLatin1Char('\r'))
        || value.contains(QLatin1Char('\n'))) {
        value.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        value = QLatin1Char('"') + value + QLatin1Char('"');
    }
    return value;
}

bool WriteCsv(QIODevice& out, const ExportTable& table, QString* error)
{
    QString text = CsvLine(table.headings);
    for (const QStringList& row : table.rows)
        text += CsvLine(row);
    return WriteAll(out, QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8(), error);
}

bool WriteHtml(QIODevice& out, const ExportTable& table, bool startsPage, const QString& title, QString* error)
{
    QString html;
    if (startsPage) {
        html += QStringLiteral("<!DOCTYPE html>\n<meta charset=\"utf-8\">\n<title>")
            + (title.isEmpty() ? QStringLiteral("Export") : title.toHtmlEscaped()) + QStringLiteral("</title>\n");
    }
    html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n<thead>\n<tr>");
    for (const QString& heading : table.headings)
        html += QStringLiteral("<th>") + heading.toHtmlEscaped() + QStringLiteral("</th>");
    html += QStringLiteral("</tr>\n</thead>\n<tbody>\n");
    for (const QStringList& row : table.rows) {
        html += QStringLiteral("<tr>");
        for (const QString& cell : row)
            html += QStringLiteral("<td>") + cell.toHtmlEscaped() + QStringLiteral("</td>");
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</tbody>\n</table>\n");
    return WriteAll(out, html.toUtf8(), error);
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

bool WriteClientXml(QIODevice& out, const std::vector<XmlClient>& clients, QString* error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter xml(&buffer);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(EncodeXmlName(QStringLiteral("Client List")));
    for (const XmlClient& client : clients) {
        if (client.name.isEmpty())
            continue;
        // The name's encoding carries every character (a control character
        // as _x0001_); only the attribute values need the replacement mark.
        xml.writeEmptyElement(EncodeXmlName(client.name));
        xml.writeAttribute(QStringLiteral("Phone"), XmlSafe(client.phone));
        xml.writeAttribute(QStringLiteral("Group"), XmlSafe(client.group));
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    if (xml.hasError()) {
        if (error)
            *error = QStringLiteral("The XML document could not be written");
        return false;
    }
    return WriteAll(out, bytes, error);
}
