/*
 * Checks the string functions behind the composers: ClientMsgConvert, which puts a client's values
 * into a message, and CounterText, which words the character count. MessageTokens gives the
 * pairing rule for the first: tildes pair up from the left without overlap, and each pair with the
 * text between is a token. A token that matches a placeholder exactly is replaced wherever it
 * occurs in the message, and inserted values are not searched again.
 */
#include "base/compose/char_counter.h"
#include "base/compose/placeholders.h"

#include <QTest>

// Placeholder substitution and the character counter.
class TestPlaceholders : public QObject {
    Q_OBJECT
private slots:
    void convert_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("result");
        const QString ann = "Ann", phone = "555";
        QTest::newRow("empty") << "" << ann << phone << "";
        QTest::newRow("no tilde") << "Hello there" << ann << phone << "Hello there";
        QTest::newRow("name and field") << "Dear ~Name~, your card: ~Field 1~" << ann << phone
                                        << "Dear Ann, your card: Gold";
        QTest::newRow("adjacent") << "~Name~~Phone~" << ann << phone << "Ann555";
        // Placeholders match by exact letter case, and unknown names stay as they are.
        QTest::newRow("other letters") << "Hi ~name~ ~Age~ ~NAME~ ~field 1~" << ann << phone
                                       << "Hi ~name~ ~Age~ ~NAME~ ~field 1~";
        QTest::newRow("never closed") << "Call ~Phone" << ann << phone << "Call ~Phone";
        // The second tilde closes ~Name~ and cannot also open ~Phone~, so the rest stays text.
        QTest::newRow("pairing runs on") << "~Name~Phone~" << ann << phone << "AnnPhone~";
        // The first two tildes form the empty token ~~, which leaves the last one without a
        // partner.
        QTest::newRow("empty token first") << "~~Name~" << ann << phone << "~~Name~";
        // Pairing yields "~Name~" and "~ ~", so the last ~Name~ is not a token itself. It is
        // replaced all the same, because the first one has made that text a known token.
        QTest::newRow("occurrence across a pair") << "~Name~ x~ ~Name~" << ann << phone << "Ann x~ Ann";
        QTest::newRow("twice") << "~Name~ and ~Name~" << ann << phone << "Ann and Ann";
        // "~5 for ~" is the first pair and uses up the tilde that would open ~Name~.
        QTest::newRow("price") << "Price ~5 for ~Name~" << ann << phone << "Price ~5 for ~Name~";
        QTest::newRow("empty field disappears") << "[~Field 2~]" << ann << phone << "[]";
        QTest::newRow("all fields") << "~Field 1~|~Field 2~|~Field 3~|~Field 4~|~Field 5~" << ann << phone
                                    << "Gold||F3|F4|F5";
        QTest::newRow("blanks and line breaks inside a token") << "~a b\nc~ ~Phone~" << ann << phone << "~a b\nc~ 555";
        QTest::newRow("apostrophes kept") << "It's ~Name~'s"
                                          << "O'Brien" << phone << "It's O'Brien's";
        // Replacing the name first and then searching the result for the phone would give "555
        // 555".
        QTest::newRow("value holding a placeholder stays as text") << "~Name~ ~Phone~"
                                                                   << "~Phone~" << phone << "~Phone~ 555";
        QTest::newRow("value holding a placeholder, other order") << "~Phone~ ~Name~"
                                                                  << "~Phone~" << phone << "555 ~Phone~";
        QTest::newRow("value holding tildes") << "~Name~ ~Name~"
                                              << "~Name~~Name~" << phone << "~Name~~Name~ ~Name~~Name~";
        QTest::newRow("2000 tildes") << QString(2000, u'~') << ann << phone << QString(2000, u'~');
        // Beyond 1000 tokens every placeholder is still replaced.
        QTest::newRow("placeholder after 1500 tokens")
            << QString(3000, u'~') + "~Name~" << ann << phone << QString(3000, u'~') + "Ann";
        QTest::newRow("unicode") << "مرحبا ~Name~ €"
                                 << "أحمد" << phone << "مرحبا أحمد €";
    }

    void convert()
    {
        QFETCH(QString, message);
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(QString, result);
        // Field 2 is passed as an empty string, which is why ~Field 2~ vanishes in the rows above.
        QCOMPARE(ClientMsgConvert(message, name, phone, "Gold", "", "F3", "F4", "F5"), result);
    }

    void tokensPairFromTheLeft()
    {
        QCOMPARE(MessageTokens("~Name~Phone~"), QStringList{"~Name~"});
        QCOMPARE(MessageTokens("~Name~ x~ ~Name~"), (QStringList{"~Name~", "~ ~"}));
        QCOMPARE(MessageTokens("~~Name~"), QStringList{"~~"});
        QCOMPARE(MessageTokens(QString(2000, u'~')).size(), 1000);
    }

    void valuesNeverBlowTheTextUp()
    {
        // Twenty placeholders and a name that holds two of them: each
        // occurrence receives the name once, as text.
        const QString name = "~Name~~Name~";
        const QString message = QStringList(20, "~Name~").join(u' ');
        const QString result = ClientMsgConvert(message, name, "", "", "", "", "", "");
        // The result is twenty names of 12 characters with 19 blanks between them. Searching the
        // inserted text again would double the number of placeholders on each pass.
        QCOMPARE(result, QStringList(20, name).join(u' '));

        // A long value at many places is cut at the cap.
        const QString big(10000, u'x');
        const QString many = QStringList(100, "~Field 1~").join(QString());
        // Uncut, the result would be 100 * 10000 = 1,000,000 characters.
        const QString capped = ClientMsgConvert(many, "", "", big, "", "", "", "");
        QCOMPARE(capped.size(), MaxPersonalisedLength);
        // The operator's own text is never cut.
        const QString longText(MaxPersonalisedLength + 10, u'a');
        // The text alone is already 10 over the cap and still comes out whole, with the 3 letters
        // of "Ann" in place of the placeholder.
        QCOMPARE(ClientMsgConvert(longText + "~Name~", "Ann", "", "", "", "", "", "").size(), longText.size() + 3);
    }

    void counter_data()
    {
        QTest::addColumn<int>("rule");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("unicode");
        QTest::addColumn<QString>("text");
        // The rules travel as int and are cast back in counter(). Composer counts down from 160,
        // or from 70 with Unicode; Always160 ignores Unicode; TemplateLength gives the bare
        // length.
        const int composer = int(CounterRule::Composer), quick = int(CounterRule::Always160),
                  templ = int(CounterRule::TemplateLength);
        QTest::newRow("composer 12") << composer << 12 << false << "12(148) Left";
        QTest::newRow("composer 12 unicode") << composer << 12 << true << "12(58) Left";
        QTest::newRow("composer empty") << composer << 0 << false << "0(160) Left";
        QTest::newRow("composer empty unicode") << composer << 0 << true << "0(70) Left";
        QTest::newRow("composer 170") << composer << 170 << false << "170(-10) Left";
        // 70 - 71 = -1: as with 160, going over the limit shows as a negative remainder.
        QTest::newRow("composer 71 unicode") << composer << 71 << true << "71(-1) Left";
        QTest::newRow("quick send ignores unicode") << quick << 12 << true << "12(148) Left";
        QTest::newRow("template") << templ << 12 << false << "Chr : 12";
        QTest::newRow("template empty") << templ << 0 << true << "Chr : 0";
    }

    void counter()
    {
        QFETCH(int, rule);
        QFETCH(int, length);
        QFETCH(bool, unicode);
        QFETCH(QString, text);
        QCOMPARE(CounterText(CounterRule(rule), length, unicode), text);
        // The opening wording takes no input, and it differs from the "0(160) Left" that the
        // composer rule gives for length 0.
        QCOMPARE(OpeningCounterText(), QStringLiteral("0 (160 Left)"));
    }
};

// Pure string work needs no application object.
QTEST_APPLESS_MAIN(TestPlaceholders)
#include "test_placeholders.moc"
