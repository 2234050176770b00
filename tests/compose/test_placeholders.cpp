#include "base/compose/char_counter.h"
#include "base/compose/placeholders.h"

#include <QTest>

// Placeholder substitution and the message counter.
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
        QCOMPARE(result, QStringList(20, name).join(u' '));

        // A long value at many places is cut at the cap.
        const QString big(10000, u'x');
        const QString many = QStringList(100, "~Field 1~").join(QString());
        const QString capped = ClientMsgConvert(many, "", "", big, "", "", "", "");
        QCOMPARE(capped.size(), MaxPersonalisedLength);
        bool cut = false;
        ClientMsgConvert(many, "", "", big, "", "", "", "", &cut);
        QVERIFY(cut);
        // Exactly the limit is not cut, nor is a value left out beyond it.
        ClientMsgConvert("~Name~", QString(MaxPersonalisedLength, u'n'), "", "", "", "", "", "", &cut);
        QVERIFY(!cut);
        ClientMsgConvert("~Name~~Phone~", QString(MaxPersonalisedLength, u'n'), "1", "", "", "", "", "", &cut);
        QVERIFY(cut);
        // The operator's own text is never cut.
        const QString longText(MaxPersonalisedLength + 10, u'a');
        QCOMPARE(ClientMsgConvert(longText + "~Name~", "Ann", "", "", "", "", "", "", &cut).size(),
                 longText.size() + 3);
        QVERIFY(!cut);
    }

    // The counter counts as the engine sends: the alphabet really used,
    // two septets for an extension character, the parts, and what
    // Truncate cuts.
    void counter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("unicode");
        QTest::addColumn<bool>("longSms");
        QTest::addColumn<int>("character");
        QTest::addColumn<int>("longMessage");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<QString>("encoding");
        const QString twelve(12, u'a'), long170(170, u'a');
        const QString oneOutside = QString(99, u'a') + QString::fromUtf8("\u00E7");
        const QString euroFirst = QString::fromUtf8("\u20AC") + QString(159, u'a');
        const QString gsm = "GSM 7 Bit", ucs2 = "Unicode 16 Bit";
        QTest::newRow("12") << twelve << false << false << 0 << 0 << "12(148) Left" << gsm;
        QTest::newRow("12 unicode") << twelve << true << false << 0 << 0 << "12(58) Left" << ucs2;
        QTest::newRow("empty") << "" << false << false << 0 << 0 << "0(160) Left" << gsm;
        QTest::newRow("empty unicode") << "" << true << false << 0 << 0 << "0(70) Left" << ucs2;
        QTest::newRow("brackets take two") << "[x]" << false << false << 0 << 0 << "5(155) Left" << gsm;
        QTest::newRow("170 truncated") << long170 << false << false << 0 << 0 << "10 Will Be Cut" << gsm;
        QTest::newRow("170 long toggle") << long170 << false << true << 0 << 0 << "2 SMS, 136 Left" << gsm;
        QTest::newRow("170 simple split") << long170 << false << false << 0 << 1 << "2 SMS, 150 Left" << gsm;
        QTest::newRow("one letter outside") << oneOutside << false << false << 0 << 0 << "30 Will Be Cut" << ucs2;
        QTest::newRow("one euro sign") << euroFirst << false << false << 0 << 0 << "1 Will Be Cut" << gsm;
        QTest::newRow("unicode setting") << twelve << false << false << 2 << 0 << "12(58) Left" << ucs2;
        QTest::newRow("8-bit setting") << QString::fromUtf8("caf\u00E9") << false << false << 1 << 0 << "4(136) Left"
                                       << "8 Bit";
        QTest::newRow("beyond 255 parts")
            << QString(255 * 153 + 1, u'a') << false << true << 0 << 0 << "Too Long" << gsm;
    }

    void counter()
    {
        QFETCH(QString, text);
        QFETCH(bool, unicode);
        QFETCH(bool, longSms);
        QFETCH(int, character);
        QFETCH(int, longMessage);
        QFETCH(QString, counter);
        QFETCH(QString, encoding);
        const MessageToggles toggles{false, longSms, unicode};
        SmsOptions settings;
        settings.character = static_cast<pdu::Alphabet>(character);
        settings.longMessage = static_cast<pdu::LongMode>(longMessage);
        const MessageCount count = MessageCount::of(PlanAsSent(text, toggles, settings));
        QCOMPARE(CounterText(count), counter);
        QCOMPARE(EncodingText(count.alphabet), encoding);
    }

    void otherCounters()
    {
        QCOMPARE(OpeningCounterText(), QStringLiteral("0 (160 Left)"));
        QCOMPARE(TemplateCounterText(12), QStringLiteral("Chr : 12"));

        // A push counts its octets against the 133 one part holds.
        pdu::WapPushRequest push;
        push.href = "http://www.example.com/";
        push.text = "New offers";
        const MessageCount one = MessageCount::of(pdu::PlanWapPush(push));
        QCOMPARE(one.units + one.left, 133);
        QCOMPARE(CounterText(one), QStringLiteral("%1(%2) Left").arg(one.units).arg(one.left));
        push.text = QString(200, u'x');
        QCOMPARE(CounterText(MessageCount::of(pdu::PlanWapPush(push))).section(u',', 0, 0), QStringLiteral("2 SMS"));
    }
};

// Pure string work needs no application object.
QTEST_APPLESS_MAIN(TestPlaceholders)
#include "test_placeholders.moc"
