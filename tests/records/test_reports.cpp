#include "base/records/list_print_layout.h"
#include "base/records/outbox_report_query.h"
#include "base/records/page_writer.h"
#include "base/records/report_excel.h"
#include "base/records/report_pages.h"
#include "base/records/report_queries.h"
#include "records/records_support.h"
#include "support/test_database.h"

#include <QBuffer>
#include <QLocale>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Report;
using namespace RecordsTest;

namespace {

Control TextField(const QString& field, double left, double width)
{
    Control c;
    c.kind = ControlKind::Field;
    c.field = field;
    c.left = left;
    c.width = width;
    // The fixed height of 200 fits inside the 300 and 400 high bands of PlanLayout() that hold
    // these fields.
    c.height = 200;
    return c;
}

// A grouped layout with every band, for the page plan.
Layout PlanLayout()
{
    Layout layout;
    layout.name = "Plan";
    layout.groupField = "G";
    // On a page 4000 high the page footer starts at 3800. The first page has 3800 - 1000 - 300 =
    // 2500 left below its two headers, later pages have 3800 - 300 = 3500.
    layout.bands = {
        Band{BandKind::ReportHeader, 1000, {}},
        Band{BandKind::PageHeader, 300, {}},
        Band{BandKind::GroupHeader, 300, {TextField("G", 0, 1000)}},
        Band{BandKind::Detail, 400, {TextField("N", 0, 1000)}},
        Band{BandKind::GroupFooter, 100, {}},
        Band{BandKind::PageFooter, 200, {}},
        Band{BandKind::ReportFooter, 500, {}},
    };
    return layout;
}

Table PlanTable(const QList<QPair<QString, int>>& groups)
{
    Table table;
    table.columns = {"G", "N"};
    // The counter runs on across groups, so the text in column N matches the row's index in the
    // table: with 9 and 14 rows, "row 9" is the first row of the second group.
    int n = 0;
    for (const auto& [group, count] : groups) {
        for (int i = 0; i < count; ++i)
            table.rows.push_back({group, QStringLiteral("row %1").arg(n++)});
    }
    return table;
}

// A placed band holds only an index into the bands of the layout it was planned from, so both
// arguments must belong to the same layout.
BandKind KindOf(const Layout& layout, const PlacedBand& placed)
{
    return layout.bands[size_t(placed.band)].kind;
}

// The PDF of a report, its pages' text.
QStringList PdfText(const Layout& layout, const Table& table, QString* pageSize = nullptr)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QString error;
    // A failed write is only logged. The helper goes on with whatever bytes there are, and it is
    // left to the caller's checks to fail the test.
    if (!WritePdf(buffer, layout, table, &error))
        qWarning("WritePdf: %s", qPrintable(error));
    QTemporaryDir dir;
    const QString path = WriteTemp(dir, "report.pdf", bytes);
    if (pageSize)
        *pageSize = PdfPageSize(path);
    // The text must be extracted before returning, because the temporary folder and the file in it
    // are deleted when dir goes out of scope.
    return PdfPages(path);
}

// Where pdftotext finds each word of a PDF's first page, in points.
struct PdfWord {
    QString text;
    double xMin = 0, xMax = 0, yMin = 0;
};

QList<PdfWord> PdfWords(const Layout& layout, const Table& table)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!WritePdf(buffer, layout, table))
        return {};
    QTemporaryDir dir;
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                   QStringLiteral("1"), WriteTemp(dir, "words.pdf", bytes), QStringLiteral("-")});
    if (!process.waitForFinished(60000))
        return {};
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>"));
    QList<PdfWord> words;
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    for (auto it = word.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        words.append({m.captured(4), m.captured(1).toDouble(), m.captured(3).toDouble(), m.captured(2).toDouble()});
    }
    return words;
}

void AddClient(TestDatabase& t, const QString& name, const QString& phone, const QString& group)
{
    t.exec("INSERT INTO Person (Pname, Ptel, PGroup) VALUES (?, ?, ?)", {name, phone, group});
}

// The start date is a QVariant so that a test can store NULL or an empty string as well as a date.
// The send type comes last here to allow its default, but is bound before the start date, as the
// column list requires.
void AddOutbox(TestDatabase& t, const QString& name, const QString& phone, const QString& message,
               const QVariant& startDate, int sendType = 2)
{
    t.exec("INSERT INTO OutBoxSMS (OutName, OutTel, OutMsg, OutDate, SendType, StartDate, StartTime) "
           "VALUES (?, ?, ?, '2026-05-01T09:00:00', ?, ?, '10:00:00')",
           {name, phone, message, sendType, startDate});
}

// Counts whole words, case-sensitively: "Staffing" would not count as "Staff". The word is
// escaped, so pattern characters in it are taken literally, but it must begin and end with a
// letter, digit or underscore for the \b marks to match around it.
int Occurrences(const QString& text, const QString& word)
{
    return text.count(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(word))));
}

} // namespace

class TestReports : public QObject {
    Q_OBJECT
private slots:
    void pagePlanRepeatsTheHeaderAndNeverSplitsABand()
    {
        const Layout layout = PlanLayout();
        // Two groups over several pages; one row much taller, as a wrapped
        // message makes it.
        const Table table = PlanTable({{"Friends", 9}, {"Staff", 14}});
        const PageArea area{9000, 4000};
        // Friends takes rows 0 to 8 and Staff rows 9 to 22, so row 11 is the third row of Staff.
        // At 1500 high it cannot share the rest of a page that is already well filled.
        auto heightOf = [](const Band& band, int row) {
            return row == 11 && band.kind == BandKind::Detail ? 1500.0 : band.height;
        };
        const std::vector<Page> pages = PlanPages(layout, table, area, heightOf);
        // The bands outside the page headers and footers add up to 22 * 400 + 1500 for the
        // details, 600 and 200 for the group bands and 1500 for the report bands: 12600. At 3500 a
        // page that needs at least four pages.
        QVERIFY(pages.size() >= 4);

        QList<int> details;
        QStringList groupsStarted;
        int groupFooters = 0;
        for (size_t p = 0; p < pages.size(); ++p) {
            const auto& bands = pages[p].bands;
            // The report header only on the first page, above the page header.
            size_t first = 0;
            if (p == 0) {
                QCOMPARE(KindOf(layout, bands[0]), BandKind::ReportHeader);
                first = 1;
            }
            QCOMPARE(KindOf(layout, bands[first]), BandKind::PageHeader);
            QCOMPARE(KindOf(layout, bands.back()), BandKind::PageFooter);
            // The page footer sits at the bottom edge, 4000 - 200, even on a last page that is not
            // full.
            QCOMPARE(bands.back().top, 3800.0);
            double y = 0;
            // The page footer is left out because it is fixed to the bottom and does not follow
            // the band above it. Stopping one short also keeps bands[i + 1] valid below.
            for (size_t i = 0; i + 1 < bands.size(); ++i) {
                const PlacedBand& b = bands[i];
                QCOMPARE(b.top, y); // one after the other, nothing overlaps
                y += b.height;
                QVERIFY2(b.top + b.height <= 3800.0, "a band crosses the page footer");
                switch (KindOf(layout, b)) {
                case BandKind::Detail: details << b.row; break;
                case BandKind::GroupHeader:
                    // The row stored with a group header is one of its own group, so column 0 of
                    // that row gives the group's name.
                    groupsStarted << table.value(b.row, 0).toString();
                    // Never alone at the foot of a page.
                    QCOMPARE(KindOf(layout, bands[i + 1]), BandKind::Detail);
                    break;
                case BandKind::GroupFooter: ++groupFooters; break;
                case BandKind::ReportHeader: QCOMPARE(p, size_t(0)); break;
                default: break;
                }
            }
        }
        // 9 + 14 rows give the indexes 0 to 22. Comparing the whole list shows that no row is
        // lost, repeated or moved at a page break.
        QList<int> expected;
        for (int r = 0; r < 23; ++r)
            expected << r;
        QCOMPARE(details, expected);
        QCOMPARE(groupsStarted, QStringList({"Friends", "Staff"}));
        QCOMPARE(groupFooters, 2);
        // The report footer closes the last page's body.
        const auto& last = pages.back().bands;
        // The last band is the page footer, so the report footer is the one before it.
        QCOMPARE(KindOf(layout, last[last.size() - 2]), BandKind::ReportFooter);
    }

    void pagePlanOfFewOrNoRows()
    {
        const Layout layout = PlanLayout();
        // No rows: the headers and the report footer on one page.
        std::vector<Page> pages = PlanPages(layout, PlanTable({}), PageArea{9000, 4000});
        QCOMPARE(pages.size(), size_t(1));
        QList<BandKind> kinds;
        for (const PlacedBand& b : pages[0].bands)
            kinds << KindOf(layout, b);
        QCOMPARE(kinds,
                 (QList<BandKind>{BandKind::ReportHeader, BandKind::PageHeader, BandKind::ReportFooter,
                                  BandKind::PageFooter}));

        // A group value that differs only in letter case is the same group.
        Table table = PlanTable({{"staff", 1}, {"Staff", 1}});
        int groupHeaders = 0;
        for (const PlacedBand& b : BandSequence(layout, table))
            groupHeaders += KindOf(layout, b) == BandKind::GroupHeader;
        QCOMPARE(groupHeaders, 1);

        // A band taller than a page goes on over the next pages, each with
        // its page header, cut where the band allows.
        auto huge = [](const Band& band, int) { return band.kind == BandKind::Detail ? 9000.0 : band.height; };
        auto atHundreds = [](const Band&, int, double, double to) { return std::floor(to / 100) * 100; };
        pages = PlanPages(layout, PlanTable({{"A", 2}}), PageArea{9000, 4000}, huge, atHundreds);
        QMap<int, double> printed;
        for (const Page& page : pages) {
            for (const PlacedBand& b : page.bands) {
                if (KindOf(layout, b) != BandKind::Detail)
                    continue;
                QCOMPARE(b.offset, printed.value(b.row)); // each part goes on from the last
                QVERIFY(b.top + b.height <= 3800.0);
                QCOMPARE(std::fmod(b.offset, 100.0), 0.0);
                printed[b.row] += b.height;
            }
            QCOMPARE(KindOf(layout, page.bands[page.bands[0].band == 0 ? 1 : 0]), BandKind::PageHeader);
        }
        QCOMPARE(printed.value(0), 9000.0);
        QCOMPARE(printed.value(1), 9000.0);
        QVERIFY(pages.size() >= 6);

        // A layout without data prints its detail once.
        Layout form = FillForm("Pellora");
        pages = PlanPages(form, Table{}, StandardPageArea());
        QCOMPARE(pages.size(), size_t(1));
        int detailBands = 0;
        for (const PlacedBand& b : pages[0].bands)
            detailBands += KindOf(form, b) == BandKind::Detail;
        QCOMPARE(detailBands, 1);
    }

    void clientsListPdfHasTitleHeadingsAndNameOrder()
    {
        TestDatabase t;
        // Added out of name order; "adams" sorts before "Baker" whatever the case.
        AddClient(t, "Cole", "300", "Staff");
        AddClient(t, "adams", "100", "Friends");
        AddClient(t, "Baker", "200", "");
        QString pageSize;
        // The rows reach the PDF in the order of the query, so the name order checked below comes
        // from ClientsByName() and not from the order of insertion.
        const QStringList pages = PdfText(Report1(), ReadTable(t.db(), ReportQueries::ClientsByName()), &pageSize);
        QCOMPARE(pages.size(), 1);
        QVERIFY2(pageSize.contains("A4"), qPrintable(pageSize));
        const QString& page = pages[0];
        QVERIFY(page.contains("Clients List"));
        // The gap between columns is matched as any run of white space, because its width in the
        // extracted text depends on the layout.
        QVERIFY(page.contains(QRegularExpression("Client Name\\s+Phone\\s+Group")));
        QVERIFY(page.indexOf("adams") < page.indexOf("Baker"));
        QVERIFY(page.indexOf("Baker") < page.indexOf("Cole"));
        QVERIFY(page.contains(QRegularExpression("adams\\s+100\\s+Friends")));

        // An empty table: the title and headings, no rows.
        TestDatabase empty;
        const QStringList none = PdfText(Report1(), ReadTable(empty.db(), ReportQueries::ClientsByName()));
        QCOMPARE(none.size(), 1);
        QVERIFY(none[0].contains("Clients List"));
        QVERIFY(none[0].contains("Client Name"));

        // Many clients: headings on every page, the title on the first only.
        Table many;
        many.columns = {"Pname", "Ptel", "PGroup"};
        // The numbers are padded to three digits, "Client 000" to "Client 129", so the name looked
        // for on the last page is that of the final row.
        for (int i = 0; i < 130; ++i)
            many.rows.push_back(
                {QStringLiteral("Client %1").arg(i, 3, 10, QChar('0')), QString::number(1000 + i), "G"});
        const QStringList longList = PdfText(Report1(), many);
        QVERIFY(longList.size() >= 3);
        for (int p = 0; p < longList.size(); ++p) {
            QVERIFY(longList[p].contains("Client Name"));
            // Comparing with p == 0 checks both sides: the title must be on the first page and
            // must be missing from the later ones.
            QCOMPARE(longList[p].contains("Clients List"), p == 0);
        }
        QVERIFY(longList.last().contains("Client 129"));
    }

    void groupListPrintsEachGroupOnce()
    {
        TestDatabase t;
        // The groups alternate in the order of insertion. Printed in that order, each group
        // heading would appear twice, so one occurrence shows that the rows were brought together
        // by group first.
        AddClient(t, "Zed", "1", "Staff");
        AddClient(t, "Amy", "2", "Friends");
        AddClient(t, "Bea", "3", "Staff");
        AddClient(t, "Cal", "4", "Friends");
        const QStringList pages = PdfText(Report2(), ReadTable(t.db(), ReportQueries::ClientsByGroup()));
        QCOMPARE(pages.size(), 1);
        const QString& page = pages[0];
        QCOMPARE(Occurrences(page, "Friends"), 1);
        QCOMPARE(Occurrences(page, "Staff"), 1);
        // Each group above its clients, in name order.
        QVERIFY(page.indexOf("Friends") < page.indexOf("Amy"));
        QVERIFY(page.indexOf("Amy") < page.indexOf("Cal"));
        QVERIFY(page.indexOf("Cal") < page.indexOf("Staff"));
        QVERIFY(page.indexOf("Staff") < page.indexOf("Bea"));
        QVERIFY(page.indexOf("Bea") < page.indexOf("Zed"));
    }

    void outboxListPrintsThePeriodAndWrapsLongMessages()
    {
        TestDatabase t;
        QString longMessage;
        for (int i = 0; i < 40; ++i)
            longMessage += QStringLiteral("word%1 ").arg(i);
        // One row for each case of the period used below, 3 to 20 May: Ann falls on its first day,
        // Bob has no date at all and Cal is one day past its end.
        AddOutbox(t, "Ann", "555", longMessage.trimmed(), "2026-05-03");
        AddOutbox(t, "Bob", "777", "Next session", QVariant(), 1);
        AddOutbox(t, "Cal", "888", "Too late", "2026-05-21");

        const Table all = ReadTable(t.db(), OutboxReport::AllRows());
        const QStringList allPages = PdfText(Report3(), all);
        QCOMPARE(allPages.size(), 1);
        QVERIFY(allPages[0].contains("OutBox List"));
        QVERIFY(allPages[0].contains(QRegularExpression("Contact\\s+Mobile\\s+Send Date\\s+Message")));
        // The row for the next session has an empty send date.
        QVERIFY(allPages[0].contains(QRegularExpression("Bob\\s+777\\s+Next session")));
        // Every word of the long message is printed; its row grew.
        for (int i = 0; i < 40; ++i)
            QVERIFY2(allPages[0].contains(QStringLiteral("word%1").arg(i)), qPrintable(QString::number(i)));
        const Layout layout = Report3();
        const BandHeight heights = MeasuredHeights(layout, all);
        // Row 0 is Ann's long message and row 1 is Bob's short one. 285 is the height of a detail
        // that did not grow, so the long message must take more than 855.
        QVERIFY(heights(*layout.band(BandKind::Detail), 0) > 3 * 285);
        QCOMPARE(heights(*layout.band(BandKind::Detail), 1), 285.0);

        const QStringList period = PdfText(
            Report3(), ReadTable(t.db(), OutboxReport::PeriodRows(QDate(2026, 5, 3), QDate(2026, 5, 20))));
        QVERIFY(period[0].contains("Ann"));
        // The expected date is formatted with the default locale's short format instead of being
        // written out, so the test does not depend on one country's date order.
        QVERIFY(period[0].contains(QLocale().toString(QDate(2026, 5, 3), QLocale::ShortFormat)));
        QVERIFY(!period[0].contains("Bob"));
        QVERIFY(!period[0].contains("Cal"));
    }

    // A row taller than a page, in a report and in a printed list: its
    // text goes on over the pages, each line printed once (the PDF's text
    // holds no line twice around a cut), its short cells once.
    void aMessageTallerThanAPageGoesOnOverTheNextPages_data()
    {
        QTest::addColumn<bool>("list");
        QTest::addColumn<QString>("headings");
        QTest::newRow("outbox report") << false << "Contact\\s+Mobile\\s+Send Date\\s+Message";
        QTest::newRow("printed list") << true << "Name\\s+Phone\\s+Message";
    }

    void aMessageTallerThanAPageGoesOnOverTheNextPages()
    {
        QFETCH(bool, list);
        QFETCH(QString, headings);
        QString message;
        for (int i = 0; i < 900; ++i)
            message += QStringLiteral("w%1 ").arg(i);
        message = message.trimmed();
        QStringList pages;
        if (list) {
            const QStringList columns{"Name", "Phone", "Message"};
            const Table table = ListTable(columns, {{"Ann", "+447700900001", message}, {"Bob", "777", "after it"}});
            pages = PdfText(ListLayout(columns, table, ListPrintSetup{"SMS OutBox", 1}, StandardPageArea().width),
                            table);
        } else {
            TestDatabase t;
            AddOutbox(t, "Ann", "+447700900001", message, "2026-05-03");
            AddOutbox(t, "Bob", "+447700900002", "after it", "2026-05-04");
            pages = PdfText(Report3(), ReadTable(t.db(), OutboxReport::AllRows()));
        }
        QVERIFY2(pages.size() >= 2, qPrintable(QString::number(pages.size())));
        // Every word once, in order, over the pages, and the next row after it.
        const QString all = pages.join(QLatin1Char(' '));
        qsizetype at = 0;
        for (int i = 0; i < 900; ++i) {
            const QString word = QStringLiteral("w%1").arg(i);
            const qsizetype found = all.indexOf(QRegularExpression(QStringLiteral("\\b%1\\b").arg(word)), at);
            QVERIFY2(found >= 0, qPrintable(word));
            QVERIFY2(Occurrences(all, word) == 1, qPrintable(word));
            at = found;
        }
        QVERIFY(all.indexOf("after it") > at);
        QCOMPARE(Occurrences(all, "Ann"), 1);
        QCOMPARE(all.count("+447700900001"), 1);
        // Each page goes on under the page header.
        for (const QString& page : pages)
            QVERIFY(page.contains(QRegularExpression(headings)));
    }

    void longNamesPhonesAndGroupsWrapInTheClientLists()
    {
        TestDatabase t;
        const QString name = QStringLiteral("Name") + QString(299, QLatin1Char('n'));
        const QString group = QStringLiteral("Group ") + QStringList(30, QStringLiteral("word")).join(QLatin1Char(' '));
        AddClient(t, name, "+44 7700 900001 extension 1234567", group);
        AddClient(t, "Amy", "+447700900002", "Staff");
        for (const Layout& layout : {Report1(), Report2()}) {
            const QString all = PdfText(layout, ReadTable(t.db(), ReportQueries::ClientsByGroup())).join(' ');
            // The cut-off parts of the long texts are printed on their
            // following lines: nothing is lost.
            QVERIFY2(all.count(QLatin1Char('n')) >= 299, qPrintable(layout.name));
            QVERIFY2(all.contains("extension"), qPrintable(layout.name));
            QVERIFY2(all.contains("1234567"), qPrintable(layout.name));
            QVERIFY2(all.count("word") >= 30, qPrintable(layout.name));
            QVERIFY(all.contains("Amy"));
        }
    }

    void aPrintedListKeepsItsShortColumnsWhole()
    {
        // One message of 3,000 characters among short rows: the names,
        // phones and dates print whole, the message wraps in its column.
        const QStringList headings{"Name", "Phone", "Message", "Created Date", "Send Date"};
        std::vector<QStringList> rows;
        QString longMessage;
        for (int i = 0; i < 500; ++i)
            longMessage += QStringLiteral("m%1 ").arg(i, 3, 10, QLatin1Char('0'));
        rows.push_back({"Ann Long-Surname", "+447700900001", longMessage, "01/05/2026 09:00:00", "03/05/2026"});
        for (int r = 0; r < 40; ++r)
            rows.push_back({QStringLiteral("Client %1").arg(r),
                            QStringLiteral("+4477009001%1").arg(r, 2, 10, QChar('0')), "short", "01/05/2026 09:00:00",
                            "03/05/2026"});
        const Table table = ListTable(headings, rows);
        const Layout layout = ListLayout(headings, table, ListPrintSetup{"SMS OutBox", 2}, StandardPageArea().width);
        const QStringList pages = PdfText(layout, table);
        QVERIFY(pages.size() >= 2);
        const QString all = pages.join(' ');
        QVERIFY(pages[0].contains(QRegularExpression("Name\\s+Phone\\s+Message\\s+Created Date\\s+Send Date")));
        QVERIFY(all.contains("Ann Long-Surname"));
        QVERIFY(all.contains("+447700900001"));
        for (int r = 0; r < 40; ++r) {
            const QString line = QStringLiteral(
                                     "Client %1\\s+\\+4477009001%2\\s+short\\s+01/05/2026 09:00:00\\s+03/05/2026")
                                     .arg(r)
                                     .arg(r, 2, 10, QChar('0'));
            QVERIFY2(all.contains(QRegularExpression(line)), qPrintable(QString::number(r)));
        }
        for (int i = 0; i < 500; i += 7)
            QVERIFY2(all.contains(QStringLiteral("m%1").arg(i, 3, 10, QLatin1Char('0'))),
                     qPrintable(QString::number(i)));
        QVERIFY(!all.contains(QChar(0x2026))); // no ellipsis anywhere
    }

    void fillFormIsOneBlankPage()
    {
        const QStringList pages = PdfText(FillForm("Pellora"), Table{});
        QCOMPARE(pages.size(), 1);
        const QString& page = pages[0];
        for (const char* label : {"Client Data",
                                  "Code",
                                  "Name",
                                  "Mobile No",
                                  "PW-ID",
                                  "Address",
                                  "E-mail",
                                  "Mobile Type",
                                  "Language",
                                  "English",
                                  "Other",
                                  "Picture Message",
                                  "Yes",
                                  "No",
                                  "Group",
                                  "Other Data",
                                  "Data",
                                  "Value",
                                  "Remark",
                                  "Not Fill By Agent",
                                  "Date",
                                  "Pellora",
                                  "This Data Is Fill By"})
            QVERIFY2(page.contains(QString::fromLatin1(label)), label);

        // The captions of the "Language" line stay clear of its right edge
        // (the frame from 567 to 8787 twips, after the 2 cm margin).
        const double rightEdge = (20 / 25.4 * 1440 + 567 + 8220) / 20.0;
        const QList<PdfWord> words = PdfWords(FillForm("Pellora"), Table{});
        const PdfWord* yes = nullptr;
        for (const PdfWord& w : words)
            if (w.text == QLatin1String("Yes"))
                yes = &w;
        QVERIFY(yes);
        int captions = 0;
        for (const PdfWord& w : words) {
            if (std::abs(w.yMin - yes->yMin) > 1)
                continue;
            ++captions;
            QVERIFY2(w.xMax <= rightEdge - 2, qPrintable(QStringLiteral("%1 ends at %2").arg(w.text).arg(w.xMax)));
        }
        QCOMPARE(captions, 7); // Language, English, Other, Picture, Message, Yes, No
    }

    void excelWorkbookKeepsTheColumnsAndWritesOnlyStrings()
    {
        TestDatabase t;
        AddClient(t, "=cmd|' /C calc'!A0", "+447700900001", "Staff");
        AddClient(t, "Amy", "447700900002", "");
        // Text shaped like the format's escape of a character.
        AddClient(t, "_x0041_x0042_ a_x41_", "_x00e9_", "Staff");
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        const QVariant cache = t.db().scalar("PRAGMA cache_size");
        QVERIFY(WriteXlsx(buffer, Report1(), ReadTable(t.db(), ReportQueries::ClientsByName())));
        // The page cache raised for the read is put back.
        QCOMPARE(t.db().scalar("PRAGMA cache_size"), cache);
        QTemporaryDir dir;
        const QString path = WriteTemp(dir, "clients.xlsx", bytes);
        const QByteArray workbook = ZipMember(path, "xl/workbook.xml");
        QVERIFY(workbook.contains("name=\"Clients List\""));
        const SheetCells cells = ReadSheetXml(ZipMember(path, "xl/worksheets/sheet1.xml"));
        QCOMPARE(cells.at("A1"), QStringLiteral("Clients List"));
        QCOMPARE(cells.at("A3"), QStringLiteral("Client Name"));
        QCOMPARE(cells.at("B3"), QStringLiteral("Phone"));
        QCOMPARE(cells.at("C3"), QStringLiteral("Group"));
        // "=" sorts before letters: the formula-like name is the first row.
        QCOMPARE(cells.at("A4"), QStringLiteral("=cmd|' /C calc'!A0"));
        QCOMPARE(cells.at("B4"), QStringLiteral("+447700900001"));
        // Text shaped like an escape has its underscores escaped (_x005F_),
        // so a reader shows it as written.
        QCOMPARE(cells.at("A5"), QStringLiteral("_x005F_x0041_x005F_x0042_ a_x41_"));
        QCOMPARE(cells.at("B5"), QStringLiteral("_x005F_x00e9_"));
        QCOMPARE(cells.at("A6"), QStringLiteral("Amy"));
        QCOMPARE(cells.at("B6"), QStringLiteral("447700900002"));
        QVERIFY(!cells.formulas);
        QVERIFY(!cells.numbers);

        // Report2: the group in its own column, its clients beside it.
        bytes.clear();
        buffer.seek(0);
        QVERIFY(WriteXlsx(buffer, Report2(), ReadTable(t.db(), ReportQueries::ClientsByGroup())));
        const SheetCells grouped = ReadSheetXml(
            ZipMember(WriteTemp(dir, "groups.xlsx", bytes), "xl/worksheets/sheet1.xml"));
        QCOMPARE(grouped.at("B3"), QStringLiteral("Client Name"));
        QCOMPARE(grouped.at("A4"), QString()); // Amy's group is empty
        QCOMPARE(grouped.at("B5"), QStringLiteral("Amy"));
        QCOMPARE(grouped.at("A6"), QStringLiteral("Staff"));

        // Report3: a message longer than a cell holds goes on in the next
        // cell, cut between whole characters; one whose escapes would make a
        // cell too long is cut where the escaped parts fit.
        const QString straddling = QString(MaxCellText - 1, 'x') + QString::fromUtf8("😀") + "tail_x0041_";
        QString escapes;
        for (int i = 0; i < 4700; ++i)
            escapes += "_x0041_";
        AddOutbox(t, "Ann", "1", straddling, "2026-05-03");
        AddOutbox(t, "Bob", "2", escapes, "2026-05-03");
        AddOutbox(t, "Cy", "3", "short", "2026-05-03");
        bytes.clear();
        buffer.seek(0);
        QVERIFY(WriteXlsx(buffer, Report3(), ReadTable(t.db(), OutboxReport::AllRows())));
        const SheetCells outbox = ReadSheetXml(
            ZipMember(WriteTemp(dir, "outbox.xlsx", bytes), "xl/worksheets/sheet1.xml"));
        QCOMPARE(outbox.at("D3"), QStringLiteral("Message"));
        QCOMPARE(outbox.at("D4"), QString(MaxCellText - 1, 'x'));
        QCOMPARE(outbox.at("E4"), QString::fromUtf8("😀") + "tail_x005F_x0041_");
        QCOMPARE(outbox.at("A5"), QStringLiteral("Bob"));
        QString unescaped;
        for (const QString& cell : {outbox.at("D5"), outbox.at("E5"), outbox.at("F5"), outbox.at("G5")}) {
            QVERIFY(cell.size() <= MaxCellText);
            unescaped += QString(cell).replace("_x005F_", "_");
        }
        QCOMPARE(unescaped, escapes);
        QCOMPARE(outbox.at("D6"), QStringLiteral("short"));
        QCOMPARE(outbox.at("E6"), QString());

        // A device that fails part-way is a failure.
        FailingDevice full(100);
        QString error;
        QVERIFY(!WriteXlsx(full, Report1(), ReadTable(t.db(), ReportQueries::ClientsByName()), &error));
        QVERIFY(!error.isEmpty());
        FailingDevice fullPdf(100);
        QVERIFY(!WritePdf(fullPdf, Report1(), ReadTable(t.db(), ReportQueries::ClientsByName()), &error));
    }

    void periodIncludesBothDays_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QStringList>("listed");
        const QDate first(2026, 5, 3), last(2026, 5, 20);
        QTest::newRow("period") << first << last << QStringList{"first day", "last day"};
        QTest::newRow("one day") << first << first << QStringList{"first day"};
        // A reversed period lists nothing; the two dates are not swapped.
        QTest::newRow("start after end") << last << first << QStringList{};
        // Widening the period to 2 and 21 May brings in the neighbouring days, while the undated
        // rows still stay out.
        QTest::newRow("day before to day after")
            << first.addDays(-1) << last.addDays(1) << QStringList{"day before", "first day", "last day", "day after"};
    }

    void periodIncludesBothDays()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QStringList, listed);
        TestDatabase t;
        AddOutbox(t, "A", "1", "day before", "2026-05-02");
        AddOutbox(t, "A", "1", "first day", "2026-05-03");
        AddOutbox(t, "A", "1", "no date", QVariant(), 1);
        AddOutbox(t, "A", "1", "empty date", "", 1);
        AddOutbox(t, "A", "1", "last day", "2026-05-20");
        AddOutbox(t, "A", "1", "day after", "2026-05-21");
        // This row names no send type or start date, so those columns keep their defaults. With
        // the four dated and two undated rows above it makes the seven that AllRows() must return.
        t.exec(
            "INSERT INTO OutBoxSMS (OutName, OutTel, OutMsg, WapType, WapUrl) VALUES ('A', '1', 'wap', 1, 'http://x')");
        const Table table = ReadTable(t.db(), OutboxReport::PeriodRows(start, end));
        QStringList messages;
        for (int r = 0; r < table.rowCount(); ++r)
            messages << table.value(r, table.column("OutMsg")).toString();
        // The comparison includes the order, so the rows must come back by date or as queued,
        // which is the same here.
        QCOMPARE(messages, listed);
        // Every row when no period is chosen, in the order queued.
        QCOMPARE(ReadTable(t.db(), OutboxReport::AllRows()).rowCount(), 7);
    }
};

// Unlike QTEST_GUILESS_MAIN, this can create a GUI application object, which Qt needs for work
// with fonts. The moc file is included below because the Q_OBJECT class is defined in this source
// file.
QTEST_MAIN(TestReports)
#include "test_reports.moc"
