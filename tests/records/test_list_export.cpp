#include "base/records/export_file.h"
#include "base/records/list_export.h"
#include "records/records_support.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace RecordsTest;

namespace {

// Reads RFC 4180 text back into rows of values.
std::vector<QStringList> ParseCsv(const QString& text, bool* wellFormed)
{
    std::vector<QStringList> rows;
    QStringList row;
    QString value;
    // This flag is what decides whether commas and line breaks are data or separators.
    bool quoted = false;
    *wellFormed = true;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one, so "say ""hi""" reads as say "hi".
            // This case must come before the closing quote's, and it skips the second quote, which
            // would otherwise end the value.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                value += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                value += c;
            }
        } else if (c == '"' && value.isEmpty()) {
            // A quote opens a quoted value only at its start. In ab"c the value already holds ab,
            // so the quote falls through to the malformed case.
            quoted = true;
        } else if (c == ',') {
            row << value;
            value.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            row << value;
            value.clear();
            rows.push_back(row);
            row.clear();
            // Steps over the LF, which would otherwise be taken for a bare line break on the next
            // turn.
            ++i;
        } else if (c == '\r' || c == '\n' || c == '"') {
            *wellFormed = false; // a bare line break or quote outside quotes
        } else {
            value += c;
        }
    }
    if (quoted || !value.isEmpty() || !row.isEmpty())
        *wellFormed = false; // every line must end with CR LF
    return rows;
}

QString Unescape(QString html)
{
    html.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&#39;", "'");
    // &amp; has to go last. Replaced first, it would turn &amp;lt; into &lt; and then into <,
    // although the text written was &lt;.
    return html.replace("&amp;", "&");
}

// Each name is awkward in its own way: empty, with an apostrophe, markup, an ampersand, a leading
// digit, a formula, quotes with a comma, and a line break. The HTML test counts on eight rows of
// two cells, so a row added here changes its numbers too.
const ExportTable Awkward{{"Name", "Phone"},
                          {{"", "1"},
                           {"O'Neil", "2"},
                           {"<b>bold</b>", "3"},
                           {"Tom & Jerry", "4"},
                           {"1st", "5"},
                           {"=cmd|' /C calc'!A0", "6"},
                           {"say \"hi\", then go", "7"},
                           {"two\r\nlines", "+447700900001"}}};

} // namespace

class TestListExport : public QObject {
    Q_OBJECT
private slots:
    // The rows pair a value with what a reader gets back, after the quoting is undone. The two
    // differ only by the apostrophe put before a value that a spreadsheet would take for a
    // formula.
    void csvValueGuardsFormulasAndQuotes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored"); // the value a reader gets back
        QTest::newRow("blank") << ""
                               << "";
        QTest::newRow("apostrophe") << "O'Neil"
                                    << "O'Neil";
        QTest::newRow("less than") << "<b>"
                                   << "<b>";
        QTest::newRow("ampersand") << "Tom & Jerry"
                                   << "Tom & Jerry";
        QTest::newRow("leading digit") << "1st"
                                       << "1st";
        QTest::newRow("formula") << "=cmd|' /C calc'!A0"
                                 << "'=cmd|' /C calc'!A0";
        QTest::newRow("at") << "@SUM(A1)"
                            << "'@SUM(A1)";
        QTest::newRow("tab") << "\tx"
                             << "'\tx";
        // The stored value holds a carriage return without a line feed. ParseCsv accepts that only
        // inside quotes, so this row also checks that the writer quotes such a value.
        QTest::newRow("carriage return") << "\rx"
                                         << "'\rx";
        // A leading plus or minus is not enough for an apostrophe. Phone numbers with digits,
        // blanks, brackets, hyphens and dots, and plain negative numbers, must come back
        // unchanged.
        QTest::newRow("phone with plus") << "+447700900001"
                                         << "+447700900001";
        QTest::newRow("phone with blanks") << "+44 (0) 7700-900.001"
                                           << "+44 (0) 7700-900.001";
        QTest::newRow("negative number") << "-12"
                                         << "-12";
        QTest::newRow("plus formula") << "+1+cmd|' /C calc'!A0"
                                      << "'+1+cmd|' /C calc'!A0";
        // Apart from its signs this holds nothing but digits, yet a spreadsheet would work it out
        // to 1. That is why it is guarded while -12 is not.
        QTest::newRow("minus formula") << "-2+3"
                                       << "'-2+3";
        QTest::newRow("plus word") << "+cmd"
                                   << "'+cmd";
        QTest::newRow("comma and quote") << "say \"hi\", then"
                                         << "say \"hi\", then";
        QTest::newRow("line break") << "two\r\nlines"
                                    << "two\r\nlines";
    }

    // Writes a heading and one row, then parses the result. The "x" in the second column shows
    // that a comma or a line break in the value stays within its own cell.
    void csvValueGuardsFormulasAndQuotes()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(WriteCsv(buffer, ExportTable{{"Name", "Phone"}, {{text, "x"}}}));
        // These three bytes are the UTF-8 byte order mark, by which spreadsheet programs such as
        // Excel recognise the encoding. They are cut off before parsing, or they would become part
        // of the first heading.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        bool wellFormed = false;
        const std::vector<QStringList> rows = ParseCsv(QString::fromUtf8(bytes.mid(3)), &wellFormed);
        QVERIFY(wellFormed);
        QCOMPARE(rows.size(), size_t(2));
        QCOMPARE(rows[0], QStringList({"Name", "Phone"}));
        QCOMPARE(rows[1], QStringList({stored, "x"}));
    }

    void csvOfNoRowsIsTheHeadingLine()
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(WriteCsv(buffer, ExportTable{{"Name", "Phone", "Group"}, {}}));
        // The comparison is byte for byte, so a blank line after the heading would fail. In the
        // literal, \xBF ends where the N begins; a heading starting with a hex digit, such as A,
        // would be swallowed by the escape.
        QCOMPARE(bytes, QByteArray("\xEF\xBB\xBFName,Phone,Group\r\n"));
    }

    void aListLongerThanAPieceIsWrittenWhole()
    {
        // The files are written in pieces as the rows are read: every row
        // comes out once, in order, across the pieces.
        ExportTable table{{"Name", "Phone"}, {}};
        for (int i = 0; i < 6000; ++i)
            table.rows.push_back({QStringLiteral("Client, %1 \"é\"").arg(i), QStringLiteral("+44%1").arg(i)});
        QByteArray csv;
        QBuffer csvBuffer(&csv);
        csvBuffer.open(QIODevice::WriteOnly);
        QVERIFY(WriteCsv(csvBuffer, table));
        bool wellFormed = false;
        const std::vector<QStringList> rows = ParseCsv(QString::fromUtf8(csv.mid(3)), &wellFormed);
        QVERIFY(wellFormed);
        QCOMPARE(rows.size(), table.rows.size() + 1);
        for (size_t r = 0; r < table.rows.size(); ++r)
            QCOMPARE(rows[r + 1], table.rows[r]);

        QByteArray html;
        QBuffer htmlBuffer(&html);
        htmlBuffer.open(QIODevice::WriteOnly);
        QVERIFY(WriteHtml(htmlBuffer, table, true, "Clients"));
        const QString page = QString::fromUtf8(html);
        QCOMPARE(page.count("<tr>"), 6001);
        QVERIFY(page.contains("<td>Client, 5999 &quot;é&quot;</td><td>+445999</td></tr>\n</tbody>\n</table>\n"));
    }

    void htmlTablesAppendToOneEscapedPage()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("clients.html");
        for (int i = 0; i < 2; ++i) {
            QString error;
            QVERIFY2(AppendToFile(
                         path,
                         [](QIODevice& out, bool newFile, QString* e) {
                             // newFile tells the writer whether to begin the page. Two runs on one
                             // path must give one DOCTYPE and two tables.
                             return WriteHtml(out, Awkward, newFile, "Clients", e);
                         },
                         &error),
                     qPrintable(error));
        }
        QFile file(path);
        // Opened without QIODevice::Text, which would turn CR LF into LF and make the name
        // "two\r\nlines" differ from what was written.
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        QCOMPARE(html.count("<!DOCTYPE html>"), 1);
        QVERIFY(html.startsWith("<!DOCTYPE html>"));
        QCOMPARE(html.count("<table"), 2);
        QCOMPARE(html.count("</table>"), 2);
        QVERIFY(!html.contains("<b>bold"));
        // Each table's cells read back as the names written.
        QStringList cells;
        // The lazy match stops at the first </td>, so each cell is captured by itself. The option
        // lets the dot match the line break inside a name.
        const QRegularExpression cell("<td>(.*?)</td>", QRegularExpression::DotMatchesEverythingOption);
        for (auto it = cell.globalMatch(html); it.hasNext();)
            cells << Unescape(it.next().captured(1));
        // Two tables of 8 rows and 2 columns make 32 cells, and a name sits at t * 16 + r * 2. For
        // t = 1 and r = 3 that is cell 22, the "Tom & Jerry" of the second table.
        QCOMPARE(cells.size(), 2 * 8 * 2);
        for (int t = 0; t < 2; ++t) {
            for (int r = 0; r < 8; ++r)
                QCOMPARE(cells[t * 16 + r * 2], Awkward.rows[size_t(r)][0]);
        }
    }

    void xmlNamesAreEncodedReversibly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("root") << "Client List"
                              << "Client_x0020_List";
        QTest::newRow("apostrophe") << "O'Neil"
                                    << "O_x0027_Neil";
        QTest::newRow("less than") << "<b>"
                                   << "_x003C_b_x003E_";
        QTest::newRow("ampersand") << "Tom & Jerry"
                                   << "Tom_x0020__x0026__x0020_Jerry";
        QTest::newRow("leading digit") << "1st"
                                       << "_x0031_st";
        QTest::newRow("digit inside") << "Ann2"
                                      << "Ann2";
        QTest::newRow("formula") << "=cmd"
                                 << "_x003D_cmd";
        QTest::newRow("colon") << "a:b"
                               << "a_x003A_b";
        QTest::newRow("underscore x") << "_x0041_"
                                      << "_x005F_x0041_";
        QTest::newRow("accents") << "Zoë"
                                 << "Zoë";
        QTest::newRow("arabic") << "سارة"
                                << "سارة";
        QTest::newRow("private use") << QString(QChar(0xE000)) << "_xE000_";
        QTest::newRow("control character") << "B" + QString(QChar(0x01)) + "b"
                                           << "B_x0001_b";
        QTest::newRow("replacement mark") << QStringLiteral("B\uFFFDb") << "B_xFFFD_b";
        QTest::newRow("broken pair") << QString(QChar(0xD800)) + "b"
                                     << "_xD800_b";
        QTest::newRow("outside the first plane") << "A😀"
                                                 << "A_x0001F600_";
    }

    void xmlNamesAreEncodedReversibly()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QCOMPARE(EncodeXmlName(text), name);
        QCOMPARE(DecodeXmlName(name), text);
    }

    void xmlDocumentReadsBackInOrder()
    {
        const std::vector<XmlClient> clients{
            {"Ann", "555", "Staff"}, {"", "999", "Nobody"}, {"O'Neil <&>", "+44 1", ""},
            {"1st", "777", "A&B"},   {"=cmd", "", "G"},     {"سارة 😀", "888", "G"},
        };
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(WriteClientXml(buffer, clients));
        QXmlStreamReader xml(bytes);
        QStringList names, phones, groups;
        QString root;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (root.isEmpty()) {
                root = xml.name().toString();
                continue;
            }
            names << DecodeXmlName(xml.name().toString());
            const QXmlStreamAttributes attributes = xml.attributes();
            QCOMPARE(attributes.size(), 2);
            QCOMPARE(attributes[0].name().toString(), QStringLiteral("Phone"));
            QCOMPARE(attributes[1].name().toString(), QStringLiteral("Group"));
            phones << attributes[0].value().toString();
            groups << attributes[1].value().toString();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(root, QStringLiteral("Client_x0020_List"));
        // The client without a name is written nowhere.
        QCOMPARE(names, QStringList({"Ann", "O'Neil <&>", "1st", "=cmd", "سارة 😀"}));
        QCOMPARE(phones, QStringList({"555", "+44 1", "777", "", "888"}));
        QCOMPARE(groups, QStringList({"Staff", "", "A&B", "G", "G"}));
        QVERIFY(!bytes.contains("999"));
    }

    void charactersXmlCannotCarryBecomeReplacementMarks()
    {
        // A control character or a lone surrogate in an attribute value
        // becomes U+FFFD and the document stays well-formed; in a name the
        // encoding carries it, so the names of B\x01b and B\uFFFDb stay two.
        const QString bad = QString(QChar(0x01));
        const QString lone = QString(QChar(0xD800));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(WriteClientXml(buffer,
                               {{"Ann", "55" + bad, "G" + lone},
                                {"B" + bad + "b", "777", ""},
                                {"B\uFFFDb", "778", ""},
                                {"Cy" + lone, "1", ""}}));
        QXmlStreamReader xml(bytes);
        QStringList written;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.attributes().size() == 2)
                written << DecodeXmlName(xml.name().toString()) + "|" + xml.attributes()[0].value().toString() + "|"
                        + xml.attributes()[1].value().toString();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(written,
                 QStringList({"Ann|55\uFFFD|G\uFFFD", "B" + bad + "b|777|", "B\uFFFDb|778|", "Cy" + lone + "|1|"}));
    }

    // QIODevice::write tells of a failed or short write through its return value, so a writer that
    // ignored it would report success for a cut-off file. All three writers must pass the failure
    // on.
    void aDeviceThatStopsTakingBytesIsAFailure()
    {
        QString error;
        FailingDevice csv(10);
        QVERIFY(!WriteCsv(csv, Awkward, &error));
        QVERIFY(!error.isEmpty());
        FailingDevice html(10);
        QVERIFY(!WriteHtml(html, Awkward, true, "Clients", &error));
        FailingDevice xml(10);
        QVERIFY(!WriteClientXml(xml, {{"Ann", "1", "G"}}, &error));
    }

    void aFailedSaveLeavesTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = WriteTemp(dir, "clients.csv", "old content");
        QString error;
        QVERIFY(!SaveWholeFile(
            path,
            [](QIODevice& out, QString* e) {
                // Some bytes go out before the callback gives up, so a save that wrote straight
                // into the target would already have damaged the old content.
                out.write("half");
                *e = QStringLiteral("gave up");
                return false;
            },
            &error));
        QCOMPARE(error, QStringLiteral("gave up"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("old content"));
        // The folder must hold the old file and nothing else, so no half-written temporary file
        // stays behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"clients.csv"}));

        // A folder that does not exist.
        QVERIFY(!SaveWholeFile(
            dir.filePath("missing/clients.csv"), [](QIODevice& out, QString* e) { return WriteCsv(out, Awkward, e); },
            &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!AppendToFile(
            dir.filePath("missing/clients.html"),
            [](QIODevice& out, bool newFile, QString* e) { return WriteHtml(out, Awkward, newFile, "", e); }, &error));
    }
};

// Nothing here needs a widget or a display, so a QCoreApplication is enough, and that is what this
// macro creates.
QTEST_GUILESS_MAIN(TestListExport)
#include "test_list_export.moc"
