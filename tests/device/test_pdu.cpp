#include "base/device/pdu.h"
#include "support/sim_entries.h"

#include <QRandomGenerator>
#include <QTest>

using namespace pdu;

Q_DECLARE_METATYPE(pdu::Alphabet)
Q_DECLARE_METATYPE(pdu::LongMode)
Q_DECLARE_METATYPE(pdu::ListedPdu::Kind)

namespace {

// The classic example: SIM's own centre, +46708251358, 4 days, "hellohello".
const QString kSubmitVector = QStringLiteral("0011000B916407281553F80000AA0AE8329BFD4697D9EC37");
// SMS-DELIVER from +27381000015's centre, 1999-03-29 15:16:59 +02:00.
const QString kDeliverVector = QStringLiteral(
    "07917283010010F5040BC87238880900F10000993092516195800AE8329BFD4697D9EC37");

// The empty service centre, the eleven-digit destination and the untouched validity fix the layout
// of a submit PDU: PID at octet 11, DCS at 12, validity at 13, TP-UDL at 14, user data from 15.
// Tests that read octets by number depend on this. Clearing the validity, as publishedSubmitVector
// does, moves the length and the data forward by one.
SubmitOptions Options(Alphabet alphabet = Alphabet::Gsm7, LongMode mode = LongMode::Truncate)
{
    SubmitOptions o;
    o.destination = QStringLiteral("+46708251358");
    o.alphabet = alphabet;
    o.longMode = mode;
    return o;
}

// Octet i of a PDU in hex.
int OctetAt(const QString& hex, int i)
{
    // An index past the end gives an empty substring, which toInt turns into 0. A failed
    // comparison against 0 may therefore mean a PDU that is too short, not a wrong octet.
    return hex.mid(i * 2, 2).toInt(nullptr, 16);
}

// One undecodable part empties the whole result, so a caller that compares the size fails there,
// and the warning shows which part was at fault.
QList<Submit> DecodeAll(const EncodeResult& encoded)
{
    QList<Submit> out;
    for (const SubmitPart& part : encoded.parts) {
        const SubmitDecodeResult d = DecodeSubmit(part.hex);
        if (!d.message) {
            qWarning() << "undecodable part" << part.hex << d.error;
            return {};
        }
        out.append(*d.message);
    }
    return out;
}

QString Repeat(const QString& s, int n)
{
    return s.repeated(n);
}

} // namespace

class TestPdu : public QObject {
    Q_OBJECT

private slots:
    void publishedSubmitVector();
    void publishedDeliverVector();
    void relativeValidity_data();
    void relativeValidity();
    void phoneNumbers_data();
    void phoneNumbers();
    void badAddressesGiveNoParts();
    void extensionCharactersCountTwoSeptets();
    void textOutsideTheAlphabetGoesOutAsUcs2();
    void codingByte_data();
    void codingByte();
    void concatenationHeader();
    void surrogatePairNeverSplit();
    void formattedSplitPrefixes();
    void plannedAsSent_data();
    void plannedAsSent();
    void roundTrips_data();
    void roundTrips();
    void deliverAddressesAndZones_data();
    void deliverAddressesAndZones();
    void deliverCodingGroupsAndHeaders_data();
    void deliverCodingGroupsAndHeaders();
    void malformedDeliver_data();
    void malformedDeliver();
    void truncatedAndRandomInputNeverCrash();
    void listedEntries_data();
    void listedEntries();
    void wapPushContent_data();
    void wapPushContent();
    void deliverRoundTrip_data();
    void deliverRoundTrip();
    void serviceIndicationWbxml();
    void serviceIndicationDatesAndActions();
    void wapPushParts();
    void wapPushLength();
    void expiry_data();
    void expiry();
};

void TestPdu::publishedSubmitVector()
{
    SubmitOptions o = Options();
    // Four days lie in the range coded as days plus 166, so the octet is 170, the 0xAA of the
    // vector.
    o.validity = QStringLiteral("4D");
    const EncodeResult r = EncodeSubmit(QStringLiteral("hellohello"), o);
    QVERIFY(r.error.isEmpty());
    QCOMPARE(r.parts.size(), 1);
    QCOMPARE(r.parts[0].hex, kSubmitVector);
    // The length leaves out the service centre field. The vector has 24 octets, of which the
    // single leading 00 is that field, so 23 remain.
    QCOMPARE(r.parts[0].tpduLength, 23);
    QCOMPARE(r.alphabet, Alphabet::Gsm7);

    // With a service centre, and without a validity period (TP-VPF 00).
    o.smsc = QStringLiteral("+27381000015");
    // Without a validity the first octet drops from 11 to 01 and the AA octet disappears, hence 22
    // octets. The eight octets of the service centre that now lead the PDU add nothing to this
    // count.
    o.validity.clear();
    const EncodeResult s = EncodeSubmit(QStringLiteral("hellohello"), o);
    QCOMPARE(s.parts[0].hex, QStringLiteral("07917283010010F501000B916407281553F800000AE8329BFD4697D9EC37"));
    QCOMPARE(s.parts[0].tpduLength, 22);

    const SubmitDecodeResult d = DecodeSubmit(kSubmitVector);
    // QVERIFY returns from the test when it fails, so the optional is not dereferenced unless it
    // holds a message.
    QVERIFY(d.message);
    QCOMPARE(d.message->destination, QStringLiteral("+46708251358"));
    QCOMPARE(d.message->text, QStringLiteral("hellohello"));
    QCOMPARE(d.message->validity, std::optional<quint8>(0xAA));
    QVERIFY(!d.message->concatenated);
}

void TestPdu::publishedDeliverVector()
{
    const DecodeResult r = DecodeDeliver(kDeliverVector);
    QVERIFY2(r.message, qPrintable(r.error));
    const Deliver& m = *r.message;
    QCOMPARE(m.smsc, QStringLiteral("+27381000015"));
    // The address type octet here is 81, not 91, so the decoder puts no plus in front of the
    // digits, unlike the service centre above.
    QCOMPARE(m.originator, QStringLiteral("27838890001"));
    QCOMPARE(m.text, QStringLiteral("hellohello"));
    QCOMPARE(m.alphabet, Alphabet::Gsm7);
    QVERIFY(!m.flash);
    QVERIFY(!m.concatenated);
    // The two-digit year 99 must give 1999, while deliverAddressesAndZones expects 01 to give
    // 2001. Both tests together hold the choice of century in place.
    QCOMPARE(m.timestamp.date(), QDate(1999, 3, 29));
    QCOMPARE(m.timestamp.time(), QTime(15, 16, 59));
    QCOMPARE(m.timestamp.offsetFromUtc(), 2 * 3600);
}

void TestPdu::relativeValidity_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("octet"); // -1: none

    QTest::newRow("5M") << "5M" << 0;
    QTest::newRow("30M") << "30M" << 5;
    // Up to 12 hours the octet counts steps of five minutes, starting at 0 for the first. 31
    // minutes need seven steps, which is octet 6 and stands for 35 minutes: rounding goes up so
    // that a message doesn't expire early.
    QTest::newRow("31M rounds up") << "31M" << 6;
    QTest::newRow("12H") << "12H" << 143;
    // Above 12 hours the step is 30 minutes, counted from 143. 13 hours are two steps further,
    // 145, and 24 hours are 24 steps further, 167 or 0xA7.
    QTest::newRow("13H") << "13H" << 145;
    QTest::newRow("24H") << "24H" << 0xA7;
    QTest::newRow("lower case, blanks") << " 24h " << 0xA7;
    QTest::newRow("2D") << "2D" << 168;
    QTest::newRow("12D") << "12D" << 0xB2;
    QTest::newRow("1W") << "1W" << 0xAD;
    QTest::newRow("2W") << "2W" << 0xB4;
    QTest::newRow("30D") << "30D" << 196;
    // Days end at 30, which is 30 + 166 = 196. 31 days have to go up to whole weeks: five weeks,
    // coded as 5 + 192 = 197, the same octet as 5W.
    QTest::newRow("31D") << "31D" << 197;
    QTest::newRow("5W") << "5W" << 197;
    QTest::newRow("63W") << "63W" << 255;
    QTest::newRow("clamped") << "100W" << 255;
    // The amount is too large for a 64-bit integer, yet it must end at the maximum like 100W. A
    // failed number conversion must not be mistaken for unreadable text, which gives no octet.
    QTest::newRow("huge") << "99999999999999999999D" << 255;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("zero") << "0H" << -1;
    QTest::newRow("no amount") << "H" << -1;
    QTest::newRow("unknown unit") << "24X" << -1;
    QTest::newRow("negative") << "-5H" << -1;
    QTest::newRow("not a number") << "2xH" << -1;
}

void TestPdu::relativeValidity()
{
    QFETCH(QString, text);
    QFETCH(int, octet);
    // An empty optional is the only way to say that there is no validity, since 0 is a valid octet
    // and means five minutes.
    const std::optional<quint8> vp = RelativeValidity(text);
    if (octet < 0)
        QVERIFY(!vp);
    else
        QCOMPARE(vp, std::optional<quint8>(static_cast<quint8>(octet)));
}

void TestPdu::phoneNumbers_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("onLine"); // what is sent; empty: refused
    QTest::newRow("international") << "+46708251358"
                                   << "+46708251358";
    QTest::newRow("separators") << "0 70-825.13 58"
                                << "0708251358";
    QTest::newRow("tab") << "+44\t7700900555"
                         << "+447700900555";
    // Twenty digits is the longest number accepted; the next row, with one more, is refused and
    // not shortened.
    QTest::newRow("twenty digits") << QString(20, QLatin1Char('1')) << QString(20, QLatin1Char('1'));
    QTest::newRow("21 digits") << QString(21, QLatin1Char('1')) << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("plus alone") << "+"
                                << "";
    QTest::newRow("letters") << "0708ABC"
                             << "";
    QTest::newRow("AT injection") << "0708\r\nAT+CMGD=1"
                                  << "";
    QTest::newRow("quote") << "0708\",145"
                           << "";
    QTest::newRow("plus inside") << "07+08"
                                 << "";
    // QChar::isSpace and QChar::isDigit accept these Unicode characters. The two rows make sure
    // that only the ASCII forms count as separators and digits.
    QTest::newRow("no-break space") << QString::fromUtf8("0708\u00A0123") << "";
    QTest::newRow("arabic digits") << QString::fromUtf8("\u0661\u0662\u0663") << "";
}

// The check and the number sent are one: whatever passes goes on the line
// exactly as returned, digits and a leading plus only.
void TestPdu::phoneNumbers()
{
    QFETCH(QString, number);
    QFETCH(QString, onLine);
    // An empty result stands for refusal, so the yes-or-no check must agree with whether
    // PhoneNumberOnLine returns something.
    QCOMPARE(IsPhoneNumber(number), !onLine.isEmpty());
    QCOMPARE(PhoneNumberOnLine(number), onLine);
}

// A wrong destination, a wrong service centre and a wrong WAP push destination must each give an
// error text and an empty part list. A caller that looks only at the parts then has nothing to
// send.
void TestPdu::badAddressesGiveNoParts()
{
    SubmitOptions o = Options();
    o.destination = QStringLiteral("John");
    EncodeResult r = EncodeSubmit(QStringLiteral("hi"), o);
    QVERIFY(!r.error.isEmpty());
    QVERIFY(r.parts.isEmpty());

    o = Options();
    o.smsc = QStringLiteral("centre");
    r = EncodeSubmit(QStringLiteral("hi"), o);
    QVERIFY(!r.error.isEmpty());
    QVERIFY(r.parts.isEmpty());

    WapPushRequest w;
    w.destination = QStringLiteral("x");
    w.href = QStringLiteral("http://a.b/");
    const EncodeResult p = EncodeWapPush(w);
    QVERIFY(!p.error.isEmpty());
    QVERIFY(p.parts.isEmpty());
}

void TestPdu::extensionCharactersCountTwoSeptets()
{
    const QString ext = QString::fromUtf8("\u20AC[]{}|^~\\\f");
    // The string holds the characters that take an escape septet plus a code septet. They fit the
    // alphabet, but the room in a message has to be counted in septets, not characters.
    QVERIFY(FitsGsm7(ext));
    QVERIFY(FitsGsm7(QString::fromUtf8("@£$¥èéùìòÇØøÅåΔ_ΦΓΛΩΠΨΣΘΞÆæßÉ¤¡ÄÖÑÜ§¿äöñüà")));
    QVERIFY(!FitsGsm7(QString::fromUtf8("\u00E7"))); // small c cedilla is not in the table
    QVERIFY(!FitsGsm7(QStringLiteral("`")));

    // 80 euro signs fill one message exactly; the 81st makes Truncate drop it.
    const QString euros = Repeat(QString::fromUtf8("\u20AC"), 80);
    EncodeResult r = EncodeSubmit(euros, Options());
    QCOMPARE(r.parts.size(), 1);
    QCOMPARE(DecodeSubmit(r.parts[0].hex).message->text, euros);
    // 80 characters at two septets each make 160. Counting characters would write 80 here, and a
    // receiver would read only half of the text.
    QCOMPARE(OctetAt(r.parts[0].hex, 14), 160); // TP-UDL in septets

    // An escape pair is never cut: 159 letters and a bracket do not fit.
    const QString text = Repeat(QStringLiteral("a"), 159) + QStringLiteral("[");
    // 159 letters plus two septets for the bracket make 161, one too many. Truncate must give up
    // the whole pair and leave the last septet unused, since an escape without its code has no
    // meaning.
    r = EncodeSubmit(text, Options());
    QCOMPARE(r.parts.size(), 1);
    QCOMPARE(DecodeSubmit(r.parts[0].hex).message->text, Repeat(QStringLiteral("a"), 159));

    // Simple split keeps the pair together in the second part.
    r = EncodeSubmit(text, Options(Alphabet::Gsm7, LongMode::SimpleSplit));
    QCOMPARE(r.parts.size(), 2);
    QCOMPARE(DecodeSubmit(r.parts[1].hex).message->text, QStringLiteral("["));
}

void TestPdu::textOutsideTheAlphabetGoesOutAsUcs2()
{
    const QString arabic = QString::fromUtf8("\u0645\u0631\u062D\u0628\u0627 \u20AC");
    QVERIFY(!FitsGsm7(arabic));
    const EncodeResult r = EncodeSubmit(arabic, Options());
    // The alphabet in the result is the one really used, not the one asked for. Callers have to
    // read it from there after a fallback.
    QCOMPARE(r.alphabet, Alphabet::Ucs2);
    const SubmitDecodeResult d = DecodeSubmit(r.parts[0].hex);
    QCOMPARE(d.message->alphabet, Alphabet::Ucs2);
    QCOMPARE(d.message->text, arabic);

    // 8-bit text that Latin-1 cannot hold is not mangled either.
    const EncodeResult e = EncodeSubmit(arabic, Options(Alphabet::EightBit));
    QCOMPARE(e.alphabet, Alphabet::Ucs2);
    QCOMPARE(DecodeSubmit(e.parts[0].hex).message->text, arabic);

    // The small c with cedilla is missing from the 7-bit table but exists in Latin-1, so an 8-bit
    // request must be measured against Latin-1 alone and stay 8-bit.
    const EncodeResult latin = EncodeSubmit(QString::fromUtf8("caf\u00E9 \u00E7a"), Options(Alphabet::EightBit));
    QCOMPARE(latin.alphabet, Alphabet::EightBit);
    QCOMPARE(DecodeSubmit(latin.parts[0].hex).message->text, QString::fromUtf8("caf\u00E9 \u00E7a"));
}

void TestPdu::codingByte_data()
{
    QTest::addColumn<Alphabet>("alphabet");
    QTest::addColumn<bool>("flash");
    QTest::addColumn<int>("dcs");
    // The alphabet sits in bits 2 and 3 of the octet, giving 00, 04 and 08. Flash adds 0x10, which
    // states that a message class is present and leaves the class bits at 0.
    QTest::newRow("7-bit") << Alphabet::Gsm7 << false << 0x00;
    QTest::newRow("8-bit") << Alphabet::EightBit << false << 0x04;
    QTest::newRow("UCS-2") << Alphabet::Ucs2 << false << 0x08;
    QTest::newRow("7-bit flash") << Alphabet::Gsm7 << true << 0x10;
    QTest::newRow("8-bit flash") << Alphabet::EightBit << true << 0x14;
    QTest::newRow("UCS-2 flash") << Alphabet::Ucs2 << true << 0x18;
}

void TestPdu::codingByte()
{
    QFETCH(Alphabet, alphabet);
    QFETCH(bool, flash);
    QFETCH(int, dcs);
    SubmitOptions o = Options(alphabet);
    o.flash = flash;
    // Both letters exist in all three alphabets, so no fallback can change the alphabet under
    // test.
    const EncodeResult r = EncodeSubmit(QStringLiteral("Hi"), o);
    // 00 | 11 MR | 0B 91 six digit octets | PID | DCS
    QCOMPARE(OctetAt(r.parts[0].hex, 12), dcs);
    const SubmitDecodeResult d = DecodeSubmit(r.parts[0].hex);
    QCOMPARE(d.message->flash, flash);
    QCOMPARE(d.message->alphabet, alphabet);
    QCOMPARE(d.message->text, QStringLiteral("Hi"));
}

void TestPdu::concatenationHeader()
{
    SubmitOptions o = Options(Alphabet::Gsm7, LongMode::Concatenate);
    // A fixed reference makes the header bytes predictable; 0x42 must turn up as the fourth header
    // octet in both parts.
    o.concatReference = 0x42;
    const QString text = Repeat(QStringLiteral("abcdefghij"), 20); // 200 septets
    const EncodeResult r = EncodeSubmit(text, o);
    QCOMPARE(r.parts.size(), 2);
    const QString& first = r.parts[0].hex;
    QCOMPARE(OctetAt(first, 1), 0x51); // SUBMIT, relative validity, header present
    // 0x51 is made of 0x01 for SUBMIT, 0x10 for a relative validity and 0x40 for the user data
    // header.
    QCOMPARE(OctetAt(first, 14), 160); // TP-UDL: 7 header septets + 153 of text
    // User data starts at octet 15, hex digit 30. After the header length 05 and the element 00 03
    // come the reference, the number of parts and the part number, counted from 1.
    QCOMPARE(first.mid(30, 12), QStringLiteral("050003420201"));
    QCOMPARE(r.parts[1].hex.mid(30, 12), QStringLiteral("050003420202"));
    // The six header octets are 48 bits, and one fill bit brings them to 49, or seven septets. The
    // first part thus holds 160 - 7 = 153 letters, and 47 remain for the second, whose length is
    // 54.
    QCOMPARE(OctetAt(r.parts[1].hex, 14), 7 + 200 - 153);

    const QList<Submit> parts = DecodeAll(r);
    QCOMPARE(parts.size(), 2);
    QVERIFY(parts[0].concatenated);
    QCOMPARE(parts[0].concatReference, 0x42);
    QCOMPARE(parts[0].partCount, 2);
    QCOMPARE(parts[1].partNumber, 2);
    QCOMPARE(parts[0].text.size(), 153);
    QCOMPARE(parts[0].text + parts[1].text, text);

    // A text one part can hold has no header.
    const EncodeResult one = EncodeSubmit(text.left(160), o);
    QCOMPARE(one.parts.size(), 1);
    QCOMPARE(OctetAt(one.parts[0].hex, 1), 0x11);

    // Per-part room of 8-bit and UCS-2 parts.
    const QList<Submit> octets = DecodeAll(
        EncodeSubmit(Repeat(QStringLiteral("x"), 141), Options(Alphabet::EightBit, LongMode::Concatenate)));
    // 141 octets are one more than a single message holds, so a header is needed, and its six
    // octets leave 140 - 6 = 134 for text.
    QCOMPARE(octets[0].text.size(), 134);
    const QList<Submit> wide = DecodeAll(
        EncodeSubmit(Repeat(QStringLiteral("x"), 71), Options(Alphabet::Ucs2, LongMode::Concatenate)));
    // The same 134 octets hold 67 two-octet units. 71 letters is the shortest UCS-2 text that
    // doesn't fit one message of 70.
    QCOMPARE(wide[0].text.size(), 67);
}

void TestPdu::surrogatePairNeverSplit()
{
    const QString face = QString::fromUtf8("\U0001F600");
    // QString counts UTF-16 units, so one emoji has size 2. The part limits below are counted in
    // the same units.
    QCOMPARE(face.size(), 2);

    // 66 + a pair would need 68 units in a 67-unit part: the pair moves on whole.
    const QString text = Repeat(QStringLiteral("a"), 66) + face + Repeat(QStringLiteral("b"), 10);
    const QList<Submit> parts = DecodeAll(EncodeSubmit(text, Options(Alphabet::Ucs2, LongMode::Concatenate)));
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts[0].text, Repeat(QStringLiteral("a"), 66));
    QVERIFY(parts[1].text.startsWith(face));
    QCOMPARE(parts[0].text + parts[1].text, text);

    // Truncate drops the pair rather than half of it; Gsm7 falls back to UCS-2.
    const QString cut = Repeat(QStringLiteral("a"), 69) + face;
    // 69 letters and the pair make 71 units against a limit of 70. Cutting at 70 would leave a
    // lone high surrogate, so the cut has to move back to 69.
    const EncodeResult r = EncodeSubmit(cut, Options(Alphabet::Gsm7));
    QCOMPARE(r.alphabet, Alphabet::Ucs2);
    QCOMPARE(r.parts.size(), 1);
    QCOMPARE(DecodeSubmit(r.parts[0].hex).message->text, Repeat(QStringLiteral("a"), 69));

    const QList<Submit> simple = DecodeAll(EncodeSubmit(cut, Options(Alphabet::Ucs2, LongMode::SimpleSplit)));
    QCOMPARE(simple.size(), 2);
    QCOMPARE(simple[1].text, face);
}

void TestPdu::formattedSplitPrefixes()
{
    const QString text = Repeat(QStringLiteral("a"), 200);
    const QList<Submit> parts = DecodeAll(EncodeSubmit(text, Options(Alphabet::Gsm7, LongMode::FormattedSplit)));
    QCOMPARE(parts.size(), 2);
    // The label "1/2 " uses four of the 160 septets, so 156 letters fit in the first part and 44
    // are left for the second.
    QCOMPARE(parts[0].text, QStringLiteral("1/2 ") + Repeat(QStringLiteral("a"), 156));
    QCOMPARE(parts[1].text, QStringLiteral("2/2 ") + Repeat(QStringLiteral("a"), 44));
    QVERIFY(!parts[0].concatenated);

    // Across the change from one to two digits the labels still name the true count
    // and no part is longer than one message.
    for (int length : {1400, 1450, 1500, 1560}) {
        // The number of parts and the length of the label depend on each other. One-digit labels
        // leave 156 letters, so nine parts hold at most 1404: 1400 still fits, while 1450 needs at
        // least ten parts. From then on "1/10 " leaves 155 letters and "10/10 " only 154.
        const QString long_ = Repeat(QStringLiteral("z"), length);
        const QList<Submit> many = DecodeAll(EncodeSubmit(long_, Options(Alphabet::Gsm7, LongMode::FormattedSplit)));
        QString joined;
        for (int i = 0; i < many.size(); ++i) {
            const QString prefix = QStringLiteral("%1/%2 ").arg(i + 1).arg(many.size());
            QVERIFY2(many[i].text.startsWith(prefix), qPrintable(many[i].text.left(8)));
            // Label and text consist of characters that take one septet each, so here the string
            // size is also the septet count.
            QVERIFY(many[i].text.size() <= 160);
            joined += many[i].text.mid(prefix.size());
        }
        QCOMPARE(joined, long_);
    }

    // One message's worth goes out as it is, without "1/1 ".
    const QList<Submit> single = DecodeAll(
        EncodeSubmit(text.left(160), Options(Alphabet::Gsm7, LongMode::FormattedSplit)));
    QCOMPARE(single.size(), 1);
    QCOMPARE(single[0].text, text.left(160));
}

void TestPdu::plannedAsSent_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Alphabet>("wanted");
    QTest::addColumn<LongMode>("mode");
    QTest::addColumn<Alphabet>("used");
    QTest::addColumn<int>("units");
    QTest::addColumn<int>("partCount");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("cut");
    QTest::addColumn<int>("received"); // characters the recipient gets; -1: nothing goes out

    const QString a = QStringLiteral("a");
    const QString euro = QString::fromUtf8("\u20AC");
    const QString cedilla = QString::fromUtf8("\u00E7"); // not in the default alphabet
    const QString face = QString::fromUtf8("\U0001F600");
    const QString oneOutside = Repeat(a, 99) + cedilla;
    const QString euroFirst = euro + Repeat(a, 159);
    const auto G = Alphabet::Gsm7, E = Alphabet::EightBit, U = Alphabet::Ucs2;
    const auto T = LongMode::Truncate, S = LongMode::SimpleSplit, F = LongMode::FormattedSplit,
               C = LongMode::Concatenate;

    QTest::newRow("empty") << QString() << G << T << G << 0 << 1 << 160 << 0 << 0;
    QTest::newRow("one part full") << Repeat(a, 160) << G << T << G << 160 << 1 << 0 << 0 << 160;
    QTest::newRow("extension takes two") << QStringLiteral("{x}") << G << T << G << 5 << 1 << 155 << 0 << 3;
    // A letter outside the alphabet sends the whole text as UCS-2, Unicode asked or not.
    QTest::newRow("outside, truncate") << oneOutside << G << T << U << 100 << 1 << 0 << 30 << 70;
    QTest::newRow("outside, concatenate") << oneOutside << G << C << U << 100 << 2 << 34 << 0 << 100;
    QTest::newRow("outside, 8-bit") << QString::fromUtf8("\u0645") << E << T << U << 1 << 1 << 69 << 0 << 1;
    // One euro sign makes 160 characters 161 septets.
    QTest::newRow("euro, truncate") << euroFirst << G << T << G << 161 << 1 << 0 << 1 << 159;
    QTest::newRow("euro, simple split") << euroFirst << G << S << G << 161 << 2 << 159 << 0 << 160;
    QTest::newRow("euro, formatted split") << euroFirst << G << F << G << 161 << 2 << 151 << 0 << 160;
    QTest::newRow("euro, concatenate") << euroFirst << G << C << G << 161 << 2 << 145 << 0 << 160;
    // An escape pair is never cut: the bracket that does not fit is left out whole.
    QTest::newRow("pair at the edge") << Repeat(a, 159) + QStringLiteral("[") << G << T << G << 161 << 1 << 1 << 1
                                      << 159;
    QTest::newRow("8-bit full") << Repeat(QString::fromUtf8("\u00E9"), 141) << E << T << E << 141 << 1 << 0 << 1 << 140;
    QTest::newRow("unicode asked") << Repeat(a, 71) << U << T << U << 71 << 1 << 0 << 1 << 70;
    QTest::newRow("pair counts two, cut as one") << Repeat(a, 69) + face << U << T << U << 71 << 1 << 1 << 1 << 69;
    QTest::newRow("255 parts") << Repeat(a, 255 * 153) << G << C << G << 255 * 153 << 255 << 0 << 0 << 255 * 153;
    QTest::newRow("too long to concatenate")
        << Repeat(a, 255 * 153 + 1) << G << C << G << 255 * 153 + 1 << 0 << 0 << 0 << -1;
}

// The counters and the encoder read one plan: what it says is what goes out.
void TestPdu::plannedAsSent()
{
    QFETCH(QString, text);
    QFETCH(Alphabet, wanted);
    QFETCH(LongMode, mode);
    QFETCH(Alphabet, used);
    QFETCH(int, units);
    QFETCH(int, partCount);
    QFETCH(int, left);
    QFETCH(int, cut);
    QFETCH(int, received);

    const TextPlan plan = PlanText(text, wanted, mode);
    QCOMPARE(plan.alphabet, used);
    QCOMPARE(plan.units, units);
    QCOMPARE(plan.parts.size(), partCount);
    QCOMPARE(plan.left, left);
    QCOMPARE(plan.cut, cut);
    QCOMPARE(plan.tooLong, received < 0);
    QCOMPARE(plan.received.size(), std::max(received, 0));
    QVERIFY(text.startsWith(plan.received));

    const EncodeResult encoded = EncodeSubmit(text, Options(wanted, mode));
    QCOMPARE(encoded.error.isEmpty(), !plan.tooLong);
    QCOMPARE(encoded.alphabet, plan.alphabet);
    QStringList sent;
    for (const Submit& part : DecodeAll(encoded)) {
        QCOMPARE(part.concatenated, plan.concatenated);
        sent.append(part.text);
    }
    QCOMPARE(sent, plan.parts);
}

void TestPdu::roundTrips_data()
{
    QTest::addColumn<Alphabet>("alphabet");
    QTest::addColumn<LongMode>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("partCount");

    // Three of the 23 characters need an escape, which makes 26 septets per repeat and 390 in all.
    // Two parts hold 320 septets plain, 312 with labels and 306 with headers, so three parts are
    // needed in all three split modes.
    const QString gsm = Repeat(QString::fromUtf8("Hello {world} \u20AC5 @home\n"), 15);   // 405 septets
    // 280 octets fill two plain parts of 140 exactly. Labels leave 2 x 136 = 272 and headers 2 x
    // 134 = 268, so those two modes need a third part.
    const QString latin = Repeat(QString::fromUtf8("Gr\u00FC\u00DFe \u00E0 tous! "), 20); // 280 octets
    const QString wide = Repeat(QString::fromUtf8("\u041F\u0440\u0438\u0432\u0435\u0442 \U0001F600 "), 15); // 150 units
    const struct {
        const char* name;
        Alphabet alphabet;
        QString text;
        int counts[4]; // Truncate, Simple, Formatted, Concatenate
    } cases[] = {
        {"gsm7", Alphabet::Gsm7, gsm, {1, 3, 3, 3}},
        {"8-bit", Alphabet::EightBit, latin, {1, 2, 3, 3}},
        {"ucs2", Alphabet::Ucs2, wide, {1, 3, 3, 3}},
    };
    // The loop below casts the index to LongMode, so the enumerators must keep the order truncate,
    // simple, formatted, concatenate. If that order changes, the names and the expected counts
    // belong to the wrong mode.
    const char* modes[] = {"truncate", "simple", "formatted", "concatenate"};
    for (const auto& c : cases)
        for (int m = 0; m < 4; ++m)
            QTest::addRow("%s %s", c.name, modes[m]) << c.alphabet << LongMode(m) << c.text << c.counts[m];
    // Empty text must still give one part, not an empty list, and that part carries no
    // concatenation header.
    QTest::newRow("empty") << Alphabet::Gsm7 << LongMode::Concatenate << QString() << 1;
}

void TestPdu::roundTrips()
{
    QFETCH(Alphabet, alphabet);
    QFETCH(LongMode, mode);
    QFETCH(QString, text);
    QFETCH(int, partCount);

    SubmitOptions o = Options(alphabet, mode);
    o.concatReference = 7;
    const EncodeResult r = EncodeSubmit(text, o);
    QVERIFY(r.error.isEmpty());
    // The texts of the table fit the alphabet they ask for, so a change of alphabet here is a
    // false fallback.
    QCOMPARE(r.alphabet, alphabet);
    const QList<Submit> parts = DecodeAll(r);
    QCOMPARE(parts.size(), partCount);

    QString joined;
    for (int i = 0; i < parts.size(); ++i) {
        QCOMPARE(parts[i].alphabet, alphabet);
        QCOMPARE(parts[i].concatenated, mode == LongMode::Concatenate && partCount > 1);
        // Checks the reported length against the real size: octet 0 gives the length of the
        // service centre field, one more counts that octet itself, and the rest must equal
        // tpduLength. The factor 2 turns octets into hex digits.
        QCOMPARE(r.parts[i].tpduLength * 2 + (OctetAt(r.parts[i].hex, 0) + 1) * 2, int(r.parts[i].hex.size()));
        QString piece = parts[i].text;
        if (mode == LongMode::FormattedSplit && partCount > 1) {
            const QString prefix = QStringLiteral("%1/%2 ").arg(i + 1).arg(partCount);
            QVERIFY(piece.startsWith(prefix));
            piece = piece.mid(prefix.size());
        }
        joined += piece;
    }
    if (mode == LongMode::Truncate) {
        QVERIFY(text.startsWith(joined));
        // The lower bounds stop Truncate from passing with too little text. For 7-bit, six repeats
        // use 156 septets for 138 characters, and the last four septets hold "Hell", giving 142.
        // The 68 for UCS-2 leaves room for a surrogate pair dropped at the end.
        QVERIFY(joined.size() >= (alphabet == Alphabet::Gsm7 ? 140 : alphabet == Alphabet::EightBit ? 140 : 68));
    } else {
        QCOMPARE(joined, text);
    }
}

void TestPdu::deliverAddressesAndZones_data()
{
    QTest::addColumn<QString>("address"); // TP-OA in hex
    QTest::addColumn<QString>("zone");    // last octet of the time stamp
    QTest::addColumn<QString>("originator");
    QTest::addColumn<int>("offset");

    QTest::newRow("international") << "0B916407281553F8"
                                   << "00"
                                   << "+46708251358" << 0;
    // The zone octet has its digits swapped and counts quarters of an hour: 80 reads as 08, eight
    // quarters, or 7200 seconds.
    QTest::newRow("national") << "0A817080523185"
                              << "80"
                              << "0708251358" << 7200;
    // The address length counts half octets even for letters: 0x14 is 20, or 80 bits, enough for
    // eleven septets. In the zone 0A the low digit holds the sign in its top bit and 2 as the
    // tens, so the value is minus 20 quarters, five hours west.
    QTest::newRow("alphanumeric") << "14D0C4F23C7D760390EF7619"
                                  << "0A"
                                  << "Design@Home" << -5 * 3600;
    // Nine half octets are 36 bits, which hold five whole septets and one spare bit. Rounding up
    // would add a sixth character to "Hello".
    QTest::newRow("alphanumeric 0x50") << "0950C8329BFD06"
                                       << "23"
                                       << "Hello" << 8 * 3600;
    // With an odd number of digits the last octet is filled up with F, which must not appear in
    // the number.
    QTest::newRow("odd length, filler") << "038121F3"
                                        << "40"
                                        << "123" << 3600;
    QTest::newRow("india +05:30") << "0B916407281553F8"
                                  << "22"
                                  << "+46708251358" << 5 * 3600 + 30 * 60;
}

void TestPdu::deliverAddressesAndZones()
{
    QFETCH(QString, address);
    QFETCH(QString, zone);
    QFETCH(QString, originator);
    QFETCH(int, offset);
    const QString hex = QStringLiteral("0004") + address + QStringLiteral("0000109030121500") + zone
        + QStringLiteral("0AE8329BFD4697D9EC37");
    const DecodeResult r = DecodeDeliver(hex);
    QVERIFY2(r.message, qPrintable(r.error));
    QCOMPARE(r.message->originator, originator);
    QCOMPARE(r.message->text, QStringLiteral("hellohello"));
    QCOMPARE(r.message->timestamp.offsetFromUtc(), offset);
    // Date and time are the same for all rows: the stamp holds local time, and the zone may change
    // only the offset, not the clock reading.
    QCOMPARE(r.message->timestamp.date(), QDate(2001, 9, 3));
    QCOMPARE(r.message->timestamp.time(), QTime(21, 51, 0));
    QVERIFY(r.message->smsc.isEmpty());
}

void TestPdu::deliverCodingGroupsAndHeaders_data()
{
    QTest::addColumn<QString>("firstOctet");
    QTest::addColumn<QString>("dcs");
    QTest::addColumn<QString>("userData"); // TP-UDL and TP-UD
    QTest::addColumn<QString>("text");
    // Stored as a plain int, so the rows rely on the enumerator values 0 for 7-bit, 1 for 8-bit
    // and 2 for UCS-2.
    QTest::addColumn<int>("alphabet");
    QTest::addColumn<bool>("flash");
    QTest::addColumn<int>("reference"); // -1: not concatenated
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("number");

    QTest::newRow("8-bit Latin-1") << "04"
                                   << "04"
                                   << "03E9E0FF" << QString::fromUtf8("\u00E9\u00E0\u00FF") << 1 << false << -1 << 1
                                   << 1;
    QTest::newRow("UCS-2") << "04"
                           << "08"
                           << "0406270644" << QString::fromUtf8("\u0627\u0644") << 2 << false << -1 << 1 << 1;
    QTest::newRow("class 0 7-bit") << "04"
                                   << "10"
                                   << "02C834"
                                   << "Hi" << 0 << true << -1 << 1 << 1;
    QTest::newRow("class 1 is no flash") << "04"
                                         << "11"
                                         << "02C834"
                                         << "Hi" << 0 << false << -1 << 1 << 1;
    QTest::newRow("F0 group 7-bit class 0") << "04"
                                            << "F0"
                                            << "02C834"
                                            << "Hi" << 0 << true << -1 << 1 << 1;
    // In the F0 group bit 2 selects 8-bit data and the lowest two bits give the class, so F5 is
    // 8-bit with class 1 and therefore no flash.
    QTest::newRow("F0 group 8-bit class 1") << "04"
                                            << "F5"
                                            << "024869"
                                            << "Hi" << 1 << false << -1 << 1 << 1;
    // The length 09 counts septets: seven for the header with its fill bit and two for the text.
    // The same "Hi" that is C834 without a header becomes 9069 here, because it is shifted by that
    // one bit.
    QTest::newRow("8-bit reference") << "44"
                                     << "00"
                                     << "09050003A503029069"
                                     << "Hi" << 0 << false << 0xA5 << 3 << 2;
    QTest::newRow("16-bit reference") << "44"
                                      << "08"
                                      << "0B06080412340201"
                                         "00480069"
                                      << "Hi" << 2 << false << 0x1234 << 2 << 1;
    // Part 5 of 3 can't be right. The decoder then treats the message as a single one, but still
    // skips the header and delivers the text.
    QTest::newRow("bad part number is ignored") << "44"
                                                << "04"
                                                << "08050003010305"
                                                   "4869"
                                                << "Hi" << 1 << false << -1 << 1 << 1;
    // Three octets hold one UCS-2 unit and a half. The spare octet is dropped and the message is
    // still accepted, unlike data that is shorter than its stated length.
    QTest::newRow("UCS-2 odd octet dropped") << "04"
                                             << "08"
                                             << "03004800"
                                             << "H" << 2 << false << -1 << 1 << 1;
}

void TestPdu::deliverCodingGroupsAndHeaders()
{
    QFETCH(QString, firstOctet);
    QFETCH(QString, dcs);
    QFETCH(QString, userData);
    QFETCH(QString, text);
    QFETCH(int, alphabet);
    QFETCH(bool, flash);
    QFETCH(int, reference);
    QFETCH(int, count);
    QFETCH(int, number);
    const QString hex = QStringLiteral("00") + firstOctet + QStringLiteral("0B916407281553F800") + dcs
        + QStringLiteral("99309251619580") + userData;
    const DecodeResult r = DecodeDeliver(hex);
    QVERIFY2(r.message, qPrintable(r.error));
    QCOMPARE(r.message->text, text);
    QCOMPARE(int(r.message->alphabet), alphabet);
    QCOMPARE(r.message->flash, flash);
    // Messages that are not concatenated report part 1 of 1, so code that joins parts can handle
    // them alike. Their reference has no expected value and is not compared.
    QCOMPARE(r.message->concatenated, reference >= 0);
    if (reference >= 0)
        QCOMPARE(r.message->concatReference, reference);
    QCOMPARE(r.message->partCount, count);
    QCOMPARE(r.message->partNumber, number);
}

void TestPdu::malformedDeliver_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("error"); // a word the reason holds
    QTest::newRow("empty") << ""
                           << "empty";
    QTest::newRow("not hex") << "ZZ"
                             << "hex";
    QTest::newRow("odd length") << "000"
                                << "hex";
    QTest::newRow("only SMSC") << "00"
                               << "truncated";
    // The first octet announces seven more octets, but only four follow.
    QTest::newRow("SMSC longer than PDU") << "0791728301"
                                          << "truncated";
    QTest::newRow("status report") << "0006D60B911326880736F4111011719551401110117195714000"
                                   << "status report";
    // A valid PDU of the other kind must be refused by its message type bits, before its fields
    // are read in the wrong layout.
    QTest::newRow("a submit") << kSubmitVector << "SMS-DELIVER";
    QTest::newRow("address cut") << "00040B9164072815"
                                 << "truncated";
    QTest::newRow("time stamp cut") << "00040B916407281553F800009930925161"
                                    << "truncated";
    QTest::newRow("user data cut") << "00040B916407281553F80000993092516195800AE8329BFD46"
                                   << "truncated";
    // The stated length goes up to 255 with no data behind it, so it has to be compared with what
    // is left before anything is read.
    QTest::newRow("UDL 255, nothing after") << "00040B916407281553F8000099309251619580FF"
                                            << "truncated";
    // The data is complete with three octets, but its first one claims ten more octets of header.
    // The header length therefore needs its own check against the user data.
    QTest::newRow("header longer than data") << "00440B916407281553F8000499309251619580030A0000"
                                             << "header";
    QTest::newRow("7-bit header past UDL") << "00440B916407281553F8000099309251619580020500"
                                           << "header";
    // The first octet 44 promises a header while the user data is empty, so not even the octet
    // with the header length exists.
    QTest::newRow("UDHI without data") << "00440B916407281553F800049930925161958000"
                                       << "header";
    QTest::newRow("compressed") << "00040B916407281553F80020993092516195800100"
                                << "compressed";
}

void TestPdu::malformedDeliver()
{
    QFETCH(QString, hex);
    QFETCH(QString, error);
    const DecodeResult r = DecodeDeliver(hex);
    QVERIFY(!r.message);
    // Only a key word is compared, without regard to case, so the wording of a reason may change
    // as long as the word stays.
    QVERIFY2(r.error.contains(error, Qt::CaseInsensitive), qPrintable(r.error));
}

void TestPdu::listedEntries_data()
{
    using Kind = ListedPdu::Kind;
    QTest::addColumn<QString>("line");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("error"); // a piece of the reason; empty: read
    QTest::addColumn<QString>("who");   // sender, recipient or destination
    QTest::addColumn<bool>("isName");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("text");

    using namespace SimEntries;
    QTest::newRow("text") << Text << Kind::Deliver << ""
                          << "+447700900123" << false << -1 << "Price list please";
    QTest::newRow("ends with a quote") << Text + '"' << Kind::Deliver << ""
                                       << "+447700900123" << false << -1 << "Price list please";
    QTest::newRow("in quotes, blanks after") << '"' + Text + QStringLiteral("\"  ") << Kind::Deliver << ""
                                             << "+447700900123" << false << -1 << "Price list please";
    QTest::newRow("octets past the user data") << Text + QStringLiteral("FFFF") << Kind::Deliver << ""
                                               << "+447700900123" << false << -1 << "Price list please";
    QTest::newRow("WAP push: its ports") << WapPush << Kind::Deliver << ""
                                         << "+447700900124" << false << 2948 << "";
    QTest::newRow("name as sender") << FromName << Kind::Deliver << ""
                                    << "Megafon" << true << -1 << "Your balance is low, top up at http://o2.example";
    QTest::newRow("status report") << SimEntries::StatusReport << Kind::StatusReport << ""
                                   << "+447700900123" << false << -1 << "";
    QTest::newRow("stored submit") << StoredSubmit << Kind::Submit << ""
                                   << "+447700900125" << false << -1 << "See you at 8 http";
    QTest::newRow("cut short") << CutShort << Kind::Deliver << "truncated"
                               << "" << false << -1 << "";
    QTest::newRow("status report cut short")
        << SimEntries::StatusReport.left(SimEntries::StatusReport.size() - 4) << Kind::StatusReport << "truncated"
        << "" << false << -1 << "";
    QTest::newRow("zeros") << Zeros << Kind::Deliver << "no sender"
                           << "" << false << -1 << "";
    QTest::newRow("not hex") << "this is no PDU" << Kind::Deliver << "not a hex PDU"
                             << "" << false << -1 << "";
    QTest::newRow("hex, then more than junk") << Text + QStringLiteral(" OK") << Kind::Deliver << "not a hex PDU"
                                              << "" << false << -1 << "";
    QTest::newRow("odd digit, cut short") << CutShort + '0' << Kind::Deliver << "odd number"
                                          << "" << false << -1 << "";
    QTest::newRow("odd digit after a whole PDU") << Text + '0' << Kind::Deliver << ""
                                                 << "+447700900123" << false << -1 << "Price list please";
    QTest::newRow("reserved type") << "000300" << Kind::Deliver << "unknown message type"
                                   << "" << false << -1 << "";
}

void TestPdu::listedEntries()
{
    QFETCH(QString, line);
    QFETCH(ListedPdu::Kind, kind);
    QFETCH(QString, error);
    QFETCH(QString, who);
    QFETCH(bool, isName);
    QFETCH(int, port);
    QFETCH(QString, text);

    const ListedPdu listed = DecodeListed(line);
    QCOMPARE(IsHexLine(line), !line.contains(QLatin1String("no PDU")) && !line.endsWith(QLatin1String(" OK")));
    if (!error.isEmpty()) {
        QVERIFY2(listed.error.contains(error), qPrintable(listed.error));
        return;
    }
    QVERIFY2(listed.error.isEmpty(), qPrintable(listed.error));
    QCOMPARE(listed.kind, kind);
    switch (kind) {
    case ListedPdu::Kind::Deliver:
        QCOMPARE(listed.deliver->originator, who);
        QCOMPARE(listed.deliver->originatorIsName, isName);
        QCOMPARE(listed.deliver->destinationPort, port);
        if (port >= 0)
            QCOMPARE(listed.deliver->originatorPort, 9200);
        else
            QCOMPARE(listed.deliver->text, text);
        QCOMPARE(listed.deliver->timestamp, QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53), Qt::OffsetFromUTC, 3600));
        // DecodeDeliver reads the same line the same way.
        QCOMPARE(DecodeDeliver(line).message->originator, who);
        break;
    case ListedPdu::Kind::StatusReport:
        QCOMPARE(listed.statusReport->recipient, who);
        QCOMPARE(listed.statusReport->reference, 42);
        QCOMPARE(listed.statusReport->status, 0);
        QCOMPARE(listed.statusReport->discharge.time(), QTime(9, 27, 52));
        QCOMPARE(StatusReportOutcome(listed.statusReport->status), QStringLiteral("delivered"));
        break;
    case ListedPdu::Kind::Submit:
        QCOMPARE(listed.submit->destination, who);
        QCOMPARE(listed.submit->text, text);
        break;
    }
}

void TestPdu::wapPushContent_data()
{
    QTest::addColumn<QByteArray>("wsp");
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<QString>("url");

    // The WSP push of SimEntries::WapPush, after its user data header.
    const QByteArray si = QByteArray::fromHex("010601AE02056A0045C60D03") + "example" + QByteArray::fromHex("008503")
        + "offer" + QByteArray::fromHex("0007010300") + QByteArray::fromHex("0101");
    QTest::newRow("indication, domain token") << si << "application/vnd.wap.sic"
                                              << "http://www.example.com/offer";
    // A created date (opaque, holding 0x0C) before the href: its octets are
    // no token.
    const QByteArray dated = QByteArray::fromHex("000601AE02056A0045C60AC3040C0C0C0C0B03") + "example.org/x"
        + QByteArray::fromHex("00070103") + "hi" + QByteArray::fromHex("000101");
    QTest::newRow("indication, date first") << dated << "application/vnd.wap.sic"
                                            << "example.org/x";
    // Service Loading: href="https://" and a string.
    const QByteArray sl = QByteArray::fromHex("000601B002066A00850B03") + "shop.example/app"
        + QByteArray::fromHex("0001");
    QTest::newRow("loading") << sl << "application/vnd.wap.slc"
                             << "https://shop.example/app";
    QTest::newRow("content type as text")
        << QByteArray::fromHex("0006") + QByteArray(1, 21) + "text/x-vcard" + QByteArray(1, 0) + "BEGIN:VCARD"
        << "text/x-vcard"
        << "";
    QTest::newRow("unknown well-known type") << QByteArray::fromHex("000601C5AABB") << "content type 0x45"
                                             << "";
    QTest::newRow("headers past the data") << QByteArray::fromHex("000640AE") << ""
                                           << "";
    QTest::newRow("no push") << QByteArray::fromHex("000401AE") << ""
                             << "";
    QTest::newRow("string table longer than the push")
        << QByteArray::fromHex("000601AE02056A8FFFFFFF7F45C60C03") + "example.com" + QByteArray(1, 0)
        << "application/vnd.wap.sic"
        << "";
    QTest::newRow("href string without its end") << QByteArray::fromHex("010601AE02056A0045C60C03") + "example.c"
                                                 << "application/vnd.wap.sic"
                                                 << "http://";
}

void TestPdu::wapPushContent()
{
    QFETCH(QByteArray, wsp);
    QFETCH(QString, contentType);
    QFETCH(QString, url);
    const PushContent content = ReadWapPush(wsp);
    QCOMPARE(content.contentType, contentType);
    QCOMPARE(content.url, url);
}

void TestPdu::truncatedAndRandomInputNeverCrash()
{
    // Every proper prefix of a good PDU is refused.
    for (int n = 0; n < kDeliverVector.size(); n += 2)
        QVERIFY2(!DecodeDeliver(kDeliverVector.left(n)).message, qPrintable(kDeliverVector.left(n)));

    // Random octets and random damage to good PDUs: no crash, no read out of range
    // (run under a sanitizer to see the latter).
    QRandomGenerator random(20240601);
    const QByteArray good = QByteArray::fromHex(kDeliverVector.toLatin1());
    // 300 letters don't fit one message, so the first part carries a concatenation header and the
    // damage below reaches the header code too.
    const QByteArray concat = QByteArray::fromHex(
        EncodeDeliverParts(Repeat(QStringLiteral("x"), 300), {}).value(0).toLatin1());
    for (int i = 0; i < 20000; ++i) {
        QByteArray data;
        // A third of the runs use pure noise of 0 to 59 octets. The others start from a good PDU,
        // because noise is mostly refused at the first fields and seldom gets as far as the user
        // data.
        if (i % 3 == 0) {
            data.resize(random.bounded(0, 60));
            for (char& c : data)
                c = static_cast<char>(random.bounded(256));
        } else {
            data = i % 3 == 1 ? good : concat;
            // Changes one to three octets, since the upper bound of bounded is excluded. The index
            // needs data that isn't empty, so both starting PDUs must hold at least one octet.
            for (int k = random.bounded(1, 4); k > 0; --k)
                data[random.bounded(int(data.size()))] = static_cast<char>(random.bounded(256));
            // The added 1 lets the full length come up as well, so some damaged PDUs are not
            // shortened.
            data.truncate(random.bounded(int(data.size()) + 1));
        }
        const QString hex = QString::fromLatin1(data.toHex());
        const DecodeResult d = DecodeDeliver(hex);
        // Exactly one of message and error must be set: a refusal without a reason fails, and so
        // does a message that comes with an error.
        QVERIFY(d.message.has_value() != !d.error.isEmpty());
        const SubmitDecodeResult s = DecodeSubmit(hex);
        QVERIFY(s.message.has_value() != !s.error.isEmpty());
    }
}

void TestPdu::deliverRoundTrip_data()
{
    QTest::addColumn<QString>("originator");
    QTest::addColumn<Alphabet>("alphabet");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("parts");

    QTest::newRow("7-bit, international")
        << "+447700900123" << Alphabet::Gsm7 << QString::fromUtf8("Price: 5\u20AC [ok]") << 1;
    QTest::newRow("alphanumeric sender") << "MyBank" << Alphabet::Gsm7 << "Your code is 1234" << 1;
    QTest::newRow("national") << "07700900123" << Alphabet::EightBit << QString::fromUtf8("d\u00E9j\u00E0") << 1;
    QTest::newRow("7-bit, falls back") << "+447700900123" << Alphabet::Gsm7
                                       << QString::fromUtf8("\u0633\u0644\u0627\u0645") << 1;
    // 400 septets at 153 per part need three parts, as two hold only 306.
    QTest::newRow("long 7-bit") << "+447700900123" << Alphabet::Gsm7 << Repeat(QStringLiteral("0123456789"), 40) << 3;
    // One repeat is seven units, because the emoji counts twice, so the text has 210 units. Three
    // parts of 67 hold 201, which makes a fourth necessary.
    QTest::newRow("long UCS-2") << "+447700900123" << Alphabet::Ucs2
                                << Repeat(QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD \U0001F44B"), 30) << 4;
}

void TestPdu::deliverRoundTrip()
{
    QFETCH(QString, originator);
    QFETCH(Alphabet, alphabet);
    QFETCH(QString, text);
    QFETCH(int, parts);

    DeliverOptions o;
    o.originator = originator;
    o.alphabet = alphabet;
    o.concatReference = 99;
    // An offset of minus three and a half hours is 14 quarters, so both the sign and a value that
    // isn't a full hour have to survive the coding.
    o.timestamp = QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58), Qt::OffsetFromUTC, -3 * 3600 - 1800);
    const QList<QString> pdus = EncodeDeliverParts(text, o);
    QCOMPARE(pdus.size(), parts);
    QString joined;
    for (int i = 0; i < pdus.size(); ++i) {
        const DecodeResult r = DecodeDeliver(pdus[i]);
        QVERIFY2(r.message, qPrintable(r.error));
        QCOMPARE(r.message->originator, originator);
        // The test sets no service centre, so this fixes the default that DeliverOptions supplies.
        QCOMPARE(r.message->smsc, QStringLiteral("+447700900000"));
        QCOMPARE(r.message->timestamp, o.timestamp);
        // QDateTime compares moments in time, so the check above would also pass with another
        // zone. The offset needs a comparison of its own.
        QCOMPARE(r.message->timestamp.offsetFromUtc(), o.timestamp.offsetFromUtc());
        QCOMPARE(r.message->concatenated, parts > 1);
        if (parts > 1) {
            QCOMPARE(r.message->concatReference, 99);
            QCOMPARE(r.message->partCount, parts);
            QCOMPARE(r.message->partNumber, i + 1);
        }
        joined += r.message->text;
    }
    QCOMPARE(joined, text);
    if (parts == 1)
        QCOMPARE(EncodeDeliver(text, o), pdus[0]);
}

void TestPdu::serviceIndicationWbxml()
{
    const QByteArray si = EncodeServiceIndication(QStringLiteral("http://www.example.com/news"),
                                                  QStringLiteral("New offer"), 1, {}, {});
    const QByteArray expected = QByteArray::fromHex("02056A0045C60D03") + "example.com/news"
        + QByteArray::fromHex("000601") + QByteArray::fromHex("03") + "New offer" + QByteArray::fromHex("000101");
    QCOMPARE(si.toHex(), expected.toHex());

    const struct {
        const char* href;
        quint8 token;
        const char* rest;
    } prefixes[] = {
        {"http://a.io/", 0x0C, "a.io/"},     {"https://a.io/", 0x0E, "a.io/"}, {"https://www.a.io/", 0x0F, "a.io/"},
        {"HTTP://WWW.A.IO/", 0x0D, "A.IO/"}, {"wap.a.io", 0x0B, "wap.a.io"},
    };
    for (const auto& p : prefixes) {
        const QByteArray s = EncodeServiceIndication(QString::fromLatin1(p.href), QString(), 2, {}, {});
        // Six fixed octets come first, so the token of the href is at index 6.
        QCOMPARE(quint8(s.at(6)), p.token);
        QCOMPARE(s.mid(7), QByteArray("\x03") + p.rest + QByteArray::fromHex("00070103000101"));
    }

    // UTF-8 text as an inline string.
    const QByteArray utf8 = EncodeServiceIndication(QStringLiteral("http://x"), QString::fromUtf8("\u00C9t\u00E9"), 3,
                                                    {}, {});
    // The explicit size 3 is needed because the literal starts with a zero octet, where a plain C
    // string would end.
    QVERIFY(utf8.contains(QByteArray("\x08\x01\x03") + QString::fromUtf8("\u00C9t\u00E9").toUtf8()
                          + QByteArray("\x00\x01\x01", 3)));
}

void TestPdu::serviceIndicationDatesAndActions()
{
    const QDateTime created(QDate(2013, 4, 15), QTime(10, 30, 0), Qt::UTC);
    const QDateTime expires(QDate(2013, 4, 16), QTime(12, 30, 5), Qt::OffsetFromUTC, 2 * 3600);
    const QByteArray si = EncodeServiceIndication(QStringLiteral("http://a"), QStringLiteral("t"), 2, created, expires);
    QVERIFY(si.contains(QByteArray::fromHex("0AC306201304151030")));   // trailing zero octet left out
    // 12:30:05 at two hours east becomes 10:30:05. The seconds are not zero, so seven octets are
    // written, against six for the creation time.
    QVERIFY(si.contains(QByteArray::fromHex("10C30720130416103005"))); // in UTC
    QVERIFY(si.contains(QByteArray::fromHex("070103")));

    const struct {
        // Actions 1 to 3 have tokens of their own; values outside that range, here 0 and 9, fall
        // back to the token of action 2.
        int action;
        quint8 token;
    } actions[] = {{1, 0x06}, {2, 0x07}, {3, 0x08}, {0, 0x07}, {9, 0x07}};
    for (const auto& a : actions) {
        const QByteArray s = EncodeServiceIndication(QStringLiteral("http://a"), QString(), a.action, {}, {});
        // With empty text the indication ends in the action token, 01, 03, 00, 01, 01, which puts
        // the token six octets from the end. A text that isn't empty would move it.
        QCOMPARE(quint8(s.at(s.size() - 6)), a.token);
    }
}

void TestPdu::wapPushParts()
{
    WapPushRequest w;
    w.destination = QStringLiteral("+46708251358");
    w.href = QStringLiteral("http://www.example.com/");
    w.text = QStringLiteral("Hello");
    w.concatReference = 5;
    const EncodeResult one = EncodeWapPush(w);
    QVERIFY(one.error.isEmpty());
    QCOMPARE(one.parts.size(), 1);
    // The header flag is set even for a single part, because the port number travels in the user
    // data header.
    QCOMPARE(OctetAt(one.parts[0].hex, 1), 0x51);
    QCOMPARE(OctetAt(one.parts[0].hex, 12), 0x04);
    const SubmitDecodeResult d = DecodeSubmit(one.parts[0].hex);
    QVERIFY(d.message);
    QCOMPARE(d.message->destinationPort, 2948);
    QCOMPARE(d.message->alphabet, Alphabet::EightBit);
    QVERIFY(!d.message->concatenated);
    const QByteArray payload = QByteArray::fromHex("050601AE")
        + EncodeServiceIndication(w.href, w.text, w.action, {}, {});
    // Compares the raw octets, not the text, as the payload is binary: four octets in front, then
    // the service indication.
    QCOMPARE(d.message->userData.toHex(), payload.toHex());
    QVERIFY(one.parts[0].hex.contains(QStringLiteral("0605040B8423F0")));

    w.text = Repeat(QStringLiteral("Long offer text "), 20);
    const EncodeResult many = EncodeWapPush(w);
    QVERIFY(many.parts.size() > 1);
    QByteArray joined;
    for (int i = 0; i < many.parts.size(); ++i) {
        // Ports and concatenation share one header of 0B, or eleven, octets plus its length octet.
        // The last 05 is the reference set above.
        QVERIFY(many.parts[i].hex.contains(QStringLiteral("0B05040B8423F0000305")));
        QVERIFY(many.parts[i].tpduLength <= 140 + 13 + 2);
        const SubmitDecodeResult p = DecodeSubmit(many.parts[i].hex);
        QCOMPARE(p.message->destinationPort, 2948);
        QCOMPARE(p.message->partNumber, i + 1);
        QCOMPARE(p.message->partCount, many.parts.size());
        // The twelve header octets leave 140 - 12 = 128 for the payload of a part.
        QVERIFY(p.message->userData.size() <= 128);
        joined += p.message->userData;
    }
    // The expected value is built with action 1 although the request doesn't set one, so this also
    // fixes the default action.
    QCOMPARE(joined, QByteArray::fromHex("050601AE") + EncodeServiceIndication(w.href, w.text, 1, {}, {}));
}

void TestPdu::wapPushLength()
{
    QVERIFY(WapPushLengthOk(QStringLiteral("+46708251358"), QStringLiteral("Hello"),
                            QStringLiteral("http://www.example.com/")));
    // Header 7, WSP 4 and the SI frame 15 leave 114 octets for the href after "http://www." and the text.
    const QString href = QStringLiteral("http://www.") + Repeat(QStringLiteral("a"), 7);
    // The href keeps 7 octets after its prefix, and 7 + 107 = 114 fills the room exactly. The
    // empty destination doesn't matter to the answer, so only the length decides here.
    QVERIFY(WapPushLengthOk(QString(), Repeat(QStringLiteral("t"), 107), href));
    QVERIFY(!WapPushLengthOk(QString(), Repeat(QStringLiteral("t"), 108), href));
    // 60 characters would fit if they were counted as such, but in UTF-8 they take 120 octets,
    // above the 107 left for the text.
    QVERIFY(!WapPushLengthOk(QString(), QString::fromUtf8("\u00E9").repeated(60), href)); // two octets each
}

void TestPdu::expiry_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    const QDateTime base(QDate(2024, 1, 31), QTime(12, 0), Qt::UTC);
    QTest::newRow("24H") << "24H" << base.addDays(1);
    QTest::newRow("2D") << "2D" << base.addDays(2);
    QTest::newRow("1W") << "1W" << base.addDays(7);
    // M means months here, while RelativeValidity reads it as minutes, so the two functions can't
    // stand in for each other. The day is held to the length of the target month: the 31st becomes
    // the 30th of April.
    QTest::newRow("3M months") << "3M" << QDateTime(QDate(2024, 4, 30), QTime(12, 0), Qt::UTC);
    // No expiry is reported as an invalid QDateTime, the same for zero, unreadable and empty text.
    QTest::newRow("none") << "0" << QDateTime();
    QTest::newRow("zero hours") << "0H" << QDateTime();
    QTest::newRow("unreadable") << "soon" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
}

void TestPdu::expiry()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    // Must stay equal to the base in expiry_data, from which the expected values were worked out.
    const QDateTime base(QDate(2024, 1, 31), QTime(12, 0), Qt::UTC);
    QCOMPARE(ExpiryFrom(base, text), expected);
}

// Runs the tests without creating an application object, so they can't rely on an event loop. The
// moc file has to be included after it because the Q_OBJECT class is defined in a source file, not
// a header.
QTEST_APPLESS_MAIN(TestPdu)
#include "test_pdu.moc"
