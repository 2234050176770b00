#include "base/device/outgoing_sms.h"
#include "base/device/pdu.h"

#include <QTest>

// The WAP composer's length check reads the push's LengthOk: it must pass
// exactly the pushes the send encodes as one SMS.
class TestWapLength : public QObject {
    Q_OBJECT

private slots:
    void boundaryAgainstTheEncoder_data();
    void boundaryAgainstTheEncoder();
    void aPlainPushHasNoActionOrDates();
};

namespace {

// The number of parts the send would make of the push, sent at a
// moment whose date takes its longest form (seconds that are not zero: the
// encoder drops trailing zero octets), as the length check assumes.
qsizetype PartsSent(const OutgoingPush& wap)
{
    const QDateTime now = QDateTime::currentDateTime();
    pdu::WapPushRequest request = wap.Request(QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), 59)));
    request.destination = QStringLiteral("+447700900123");
    const pdu::EncodeResult encoded = pdu::EncodeWapPush(request);
    return encoded.error.isEmpty() ? encoded.parts.size() : -1;
}

// The longest text of `unit` repeated that the send still puts in one SMS.
int LongestOnePartText(OutgoingPush wap, const QString& unit)
{
    int n = 0;
    for (;; ++n) {
        wap.text = unit.repeated(n + 1);
        if (PartsSent(wap) != 1)
            break;
    }
    return n;
}

} // namespace

void TestWapLength::boundaryAgainstTheEncoder_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QDateTime>("created");
    QTest::addColumn<QString>("expiry");
    // An invalid QDateTime stands for a push without a creation date.
    const QDateTime none;
    QTest::newRow("plain") << "http://www.example.com/a"
                           << "t" << none << "0";
    QTest::newRow("url with blanks around it is sent trimmed") << "   http://www.example.com/a   "
                                                               << "t" << none << "0";
    QTest::newRow("url without a known prefix") << "wap.example/x"
                                                << "t" << none << "0";
    // The letter takes two octets in UTF-8, so the longest text can end with one octet unused.
    QTest::newRow("two-octet letters") << "http://e.io/" << QString::fromUtf8("\u00E9") << none << "0";
    QTest::newRow("created and expiry count") << "http://e.io/"
                                              << "t" << QDateTime(QDate(2026, 3, 1), QTime(0, 0)) << "2D";
}

void TestWapLength::boundaryAgainstTheEncoder()
{
    QFETCH(QString, url);
    QFETCH(QString, unit);
    QFETCH(QDateTime, created);
    QFETCH(QString, expiry);
    OutgoingPush wap = OutgoingPush::Plain(QStringLiteral("0170999"), QString(), url);
    wap.created = created;
    wap.expiry = expiry;
    const int longest = LongestOnePartText(wap, unit);
    QVERIFY(longest > 10);

    wap.text = unit.repeated(longest);
    QVERIFY(wap.LengthOk());
    QCOMPARE(PartsSent(wap), 1);
    wap.text = unit.repeated(longest + 1);
    QVERIFY(!wap.LengthOk());
    QCOMPARE(PartsSent(wap), 2);
}

void TestWapLength::aPlainPushHasNoActionOrDates()
{
    const OutgoingPush plain = OutgoingPush::Plain(QStringLiteral("0170999"), QString(),
                                                   QStringLiteral("http://e.io/"));
    const int longest = LongestOnePartText(plain, QStringLiteral("t"));

    // A push with an action, a created date and an expiry of its own (the
    // settings window's test push) is longer.
    OutgoingPush dated = plain;
    dated.action = 3;
    dated.created = QDateTime(QDate(2026, 3, 1), QTime(10, 11, 12));
    dated.expiry = QStringLiteral("2W");
    dated.text = QStringLiteral("t").repeated(longest);
    QVERIFY(!dated.LengthOk());

    const OutgoingPush queued = OutgoingPush::Plain(QStringLiteral("0170888"), QStringLiteral("t").repeated(longest),
                                                    QStringLiteral("http://e.io/"));
    QVERIFY(queued.LengthOk());
    QCOMPARE(queued.recipient, QStringLiteral("0170888"));
    QCOMPARE(queued.action, qint16(1));
    QVERIFY(!queued.created.isValid());
    QCOMPARE(queued.expiry, QStringLiteral("0"));
    QVERIFY(!queued.validity);
}

QTEST_GUILESS_MAIN(TestWapLength)
#include "test_wap_length.moc"
