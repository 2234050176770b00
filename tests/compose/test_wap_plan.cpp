#include "base/compose/wap_plan.h"
#include "base/device/outgoing_sms.h"

#include <QTest>

namespace {

// Fixed, so that the date written to the rows can be compared as exact text, 2026-03-10T14:30:15.
const QDateTime Now(QDate(2026, 3, 10), QTime(14, 30, 15));

SendListRow Client(const QString& name, const QString& phone)
{
    SendListRow row;
    row.name = name;
    row.phone = phone;
    return row;
}

struct WapRequest {
    ComposeInput input;
    QString url;
};

WapRequest Request(const QString& url, const QString& text, int clients = 2)
{
    WapRequest r;
    const QList<SendListRow> all{Client(QStringLiteral("Ann"), QStringLiteral("0170111")),
                                 Client(QStringLiteral("Bob"), QStringLiteral("0170222")),
                                 Client(QStringLiteral("Cy"), QStringLiteral("0170333"))};
    // Takes the first clients of the list: 0 gives an empty list, the default 2 gives Ann and Bob.
    r.input.sendList = all.mid(0, clients);
    r.input.text = text;
    r.input.now = Now;
    r.url = url;
    return r;
}

} // namespace

class TestWapPlan : public QObject {
    Q_OBJECT

private slots:
    void checks_data();
    void checks();
    void rows();
    void lengthScan();
};

void TestWapPlan::checks_data()
{
    QTest::addColumn<WapRequest>("request");
    QTest::addColumn<QString>("title"); // empty: passes
    QTest::addColumn<QString>("text");
    const QString url = QStringLiteral("http://wap.example/a");
    // Clients, URL and text are all missing here, so the row fixes that the client check comes
    // first.
    QTest::newRow("no clients whatever the rest") << Request(QString(), QString(), 0) << "No Clients"
                                                  << "Please Add Clients First";
    QTest::newRow("no URL before no text") << Request(QString(), QString()) << "No URL"
                                           << "Please Add Your URL First";
    // Spaces and a tab count as an empty URL, but a text of one space further down counts as a
    // text.
    QTest::newRow("URL of blanks is no URL") << Request(QStringLiteral("  \t "), QStringLiteral("Hi")) << "No URL"
                                             << "Please Add Your URL First";
    QTest::newRow("no text") << Request(url, QString()) << "No Message"
                             << "Please Add Your Message Text First";
    QTest::newRow("text of blanks passes") << Request(url, QStringLiteral(" ")) << ""
                                           << "";
    QTest::newRow("URL with blanks around it passes") << Request(QStringLiteral(" ") + url, QStringLiteral("Hi")) << ""
                                                      << "";
}

void TestWapPlan::checks()
{
    QFETCH(WapRequest, request);
    QFETCH(QString, title);
    QFETCH(QString, text);
    const OutboxPlan plan = PlanWapPush(request.input, request.url);
    // An empty title marks a row that must pass. The early return keeps it away from the refusal
    // checks below.
    if (title.isEmpty()) {
        QVERIFY(!plan.refusal);
        QCOMPARE(plan.rows.size(), request.input.sendList.size());
        return;
    }
    QCOMPARE(plan.refusal, (Notice{title, text, DialogIcon::Information}));
    QVERIFY(plan.rows.isEmpty());
}

void TestWapPlan::rows()
{
    // The blanks around the URL must come through the plan untouched.
    WapRequest r = Request(QStringLiteral(" http://wap.example/a "), QStringLiteral("Hi ~Name~"));
    r.input.sendList.append(r.input.sendList.first()); // the same client twice gets two rows
    // The window has no flash or long toggle; should one come in pressed, it is not written.
    r.input.toggles = MessageToggles{true, true, true};
    const QList<OutboxRow> rows = PlanWapPush(r.input, r.url).rows;
    QStringList texts;
    for (const OutboxRow& row : rows) {
        // Phone and text are joined so that one comparison checks the order of the rows and that
        // each client got their own name.
        texts << row.outTel + QLatin1Char(' ') + row.outMsg;
        QCOMPARE(row.wapType, std::optional<int>(1));
        QCOMPARE(row.wapUrl, QStringLiteral(" http://wap.example/a ")); // as typed; the send trims it
        QCOMPARE(row.outDate, QStringLiteral("2026-03-10T14:30:15"));
        QCOMPARE(row.outFlash, 0);
        QCOMPARE(row.outLong, 0);
        QCOMPARE(row.outUnicode, 1);
        QVERIFY(!row.sendType);
        QVERIFY(row.startDate.isNull() && row.startTime.isNull());
    }
    QCOMPARE(texts, (QStringList{"0170111 Hi Ann", "0170222 Hi Bob", "0170111 Hi Ann"}));
    // Only the Unicode toggle reaches the row. Clearing it on the same input turns outUnicode from
    // 1 to 0, while flash and long stayed 0 even when set.
    r.input.toggles.unicode = false;
    QCOMPARE(PlanWapPush(r.input, r.url).rows.first().outUnicode, 0);
}

void TestWapPlan::lengthScan()
{
    const QString url = QStringLiteral("http://e.io/");
    // The longest name that still fits one SMS, found with the push's own check.
    QString fits = QStringLiteral("n");
    while (OutgoingPush::Plain(QString(), fits, url).LengthOk())
        fits += QLatin1Char('n');
    fits.chop(1);

    WapRequest r = Request(url, QStringLiteral("~Name~"), 3);
    r.input.sendList[0].name = fits;
    r.input.sendList[1].name = fits + QLatin1Char('n');
    const WapLengthScan scan = ScanWapLengths(r.input.sendList, r.input.text, r.url);
    QCOMPARE(scan.total, 3);
    QCOMPARE(scan.tooLong, 1);

    QCOMPARE(WapLengthNotice(scan),
             (Notice{"Message Scan", "Total Messages:3\r\nWAP Push message content length exceeds allowed length : 1",
                     DialogIcon::Information}));
}

QTEST_GUILESS_MAIN(TestWapPlan)
#include "test_wap_plan.moc"
