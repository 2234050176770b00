#include "base/inbox/keyword_match.h"
#include "base/inbox/poll_timer.h"

#include <QtTest>

// The keyword matcher and the interactive window's polling clock: pure rules.
class TestKeywordMatch : public QObject {
    Q_OBJECT
private slots:
    void matches_data()
    {
        // Values are streamed into a row in the order of these columns; a plain string literal is
        // stored as a QString and so fits the text columns.
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("anywhere");
        QTest::addColumn<bool>("expected");

        QTest::newRow("defaults: folded, anywhere") << "price"
                                                    << "Price list please" << false << true << true;
        // Same texts as the row above, only the flag differs: "p" against "P" is now enough to
        // fail.
        QTest::newRow("case sensitive: text differs in case") << "price"
                                                              << "Price list please" << true << true << false;
        QTest::newRow("whole text must equal") << "price"
                                               << "Price list please" << false << false << false;
        QTest::newRow("inside a longer word") << "hi"
                                              << "this" << false << true << true;
        // Six characters against five: whole-text comparison sees the blank, while trimming the
        // text would turn this into a match.
        QTest::newRow("trailing blank is not trimmed") << "price"
                                                       << "price " << false << false << false;
        // The only blank in "price list" stands before "list", so " price" occurs nowhere.
        // Trimming the keyword would make it match.
        QTest::newRow("leading blank of the keyword kept") << " price"
                                                           << "price list" << false << true << false;
        QTest::newRow("equal once folded") << "PRICE"
                                           << "price" << false << false << true;
        QTest::newRow("case sensitive equal") << "Price"
                                              << "Price" << true << false << true;
        QTest::newRow("case sensitive other case") << "Price"
                                                   << "price" << true << false << false;
        QTest::newRow("case sensitive anywhere") << "Price"
                                                 << "Our Price list" << true << true << true;
        // Lowering ASCII letters alone would leave Ç different from ç, so this row needs Unicode
        // case folding.
        QTest::newRow("folding beyond ASCII")
            << QString::fromUtf8("ÇA VA") << QString::fromUtf8("ça va bien") << false << true << true;
        // A plain substring search finds the empty string in any text. The false expected here
        // therefore needs a rule of its own, or a blank keyword would answer everything.
        QTest::newRow("empty keyword, anywhere") << ""
                                                 << "anything" << false << true << false;
        // The two texts are equal, yet an empty keyword still must not match.
        QTest::newRow("empty keyword, empty text") << ""
                                                   << "" << false << false << false;
        QTest::newRow("empty text") << "price"
                                    << "" << false << true << false;
    }
    void matches()
    {
        QFETCH(QString, keyword);
        QFETCH(QString, text);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, anywhere);
        QFETCH(bool, expected);
        // Both members are bool, so swapping them would compile; the order is case first, then
        // anywhere.
        QCOMPARE(KeywordMatches(keyword, text, MatchOptions{caseSensitive, anywhere}), expected);
    }

    // Rows are tried in the order given (ascending KeyID); the first match
    // wins; a row without a keyword is passed over.
    void firstMatchWins()
    {
        // Rows 2 and 3 both occur in "price list", so getting KeyID 2 proves the order. Getting 1
        // would mean the null keyword had matched.
        const QList<KeywordRow> rows{
            {1, QString(), QStringLiteral("blank"), QStringLiteral("G"), 0, 0, 0},
            {2, QStringLiteral("price"), QStringLiteral("first"), QStringLiteral("G"), 1, 0, 1},
            {3, QStringLiteral("list"), QStringLiteral("second"), QStringLiteral("G"), 0, 1, 0},
        };
        const auto match = FirstMatchingKeyword(rows, QStringLiteral("price list"), MatchOptions{});
        // QVERIFY leaves the slot on failure, so the dereferences below are reached only with a
        // match.
        QVERIFY(match);
        QCOMPARE(match->KeyID, 2);
        QCOMPARE(match->KeyMsg, QStringLiteral("first"));

        QVERIFY(!FirstMatchingKeyword(rows, QStringLiteral("nothing here"), MatchOptions{}));
        QVERIFY(!FirstMatchingKeyword({}, QStringLiteral("price"), MatchOptions{}));
    }

    // Over what the sender wrote, run by run: a keyword within one run; the
    // whole text only when nothing is missing.
    void overRunsOfParts_data()
    {
        QTest::addColumn<QStringList>("runs");
        QTest::addColumn<bool>("missing");
        QTest::addColumn<bool>("anywhere");
        QTest::addColumn<bool>("matches");
        QTest::newRow("within a run") << QStringList{"the price", "list"} << true << true << true;
        QTest::newRow("across the gap") << QStringList{"the pri", "ce list"} << true << true << false;
        QTest::newRow("whole text, whole message") << QStringList{"price"} << false << false << true;
        QTest::newRow("whole text, a part missing") << QStringList{"price"} << true << false << false;
    }
    void overRunsOfParts()
    {
        QFETCH(QStringList, runs);
        QFETCH(bool, missing);
        QFETCH(bool, anywhere);
        QFETCH(bool, matches);
        const QList<KeywordRow> rows{{1, QStringLiteral("price"), QStringLiteral("r"), QStringLiteral("G"), 0, 0, 0}};
        MatchOptions options;
        options.anywhere = anywhere;
        QCOMPARE(FirstMatchingKeyword(rows, runs, missing, options).has_value(), matches);
    }

    void tickRule_data()
    {
        QTest::addColumn<QString>("lastEnd"); // empty: no poll has ended yet
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("checkEvery");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("due");

        QTest::newRow("no poll ended yet") << ""
                                           << "10:30:00"
                                           << "1" << false << false;
        // Minute changes are counted from the minute of the last end: 10:00 to 10:04 gives 4,
        // short of 5.
        QTest::newRow("5: one second before the boundary") << "10:00:50"
                                                           << "10:04:59"
                                                           << "5" << false << false;
        // Only 4 minutes 10 seconds have passed, but the minute has changed five times, and that
        // is what counts.
        QTest::newRow("5: at the fifth boundary") << "10:00:50"
                                                  << "10:05:00"
                                                  << "5" << false << true;
        QTest::newRow("1: the next change of the minute") << "10:00:50"
                                                          << "10:01:00"
                                                          << "1" << false << true;
        // 49 seconds without a change of the minute count as 0, while the row above is due after
        // 10 seconds.
        QTest::newRow("1: same minute") << "10:00:10"
                                        << "10:00:59"
                                        << "1" << false << false;
        // Empty text asks for 0 minutes, and 0 changes already satisfy that, even one second
        // later.
        QTest::newRow("emptied box polls at every tick") << "10:00:10"
                                                         << "10:00:11"
                                                         << "" << false << true;
        // "3x" reads as 3, and 2 changes are too few. Reading it as 0 would make the tick due.
        QTest::newRow("leading number of the text") << "10:00:00"
                                                    << "10:02:00"
                                                    << "3x" << false << false;
        QTest::newRow("blanks before the number") << "10:00:00"
                                                  << "10:02:00"
                                                  << " 2" << false << true;
        // Six changes would be enough for 5; busy alone holds the poll back.
        QTest::newRow("a poll or reply run is running") << "10:00:50"
                                                        << "10:06:00"
                                                        << "5" << true << false;
        // From 10:10 back to 10:04 is -6 minutes, taken as 6. With the sign kept, polling would
        // stall until the clock caught up.
        QTest::newRow("clock set back counts without sign") << "10:10:00"
                                                            << "10:04:30"
                                                            << "5" << false << true;
        // The number exceeds any built-in integer type; it must not wrap or fall back to a small
        // value that 59 changes would reach.
        QTest::newRow("huge number never due") << "10:00:00"
                                               << "10:59:00"
                                               << "99999999999999999999999" << false << false;
    }
    void tickRule()
    {
        QFETCH(QString, lastEnd);
        QFETCH(QString, now);
        QFETCH(QString, checkEvery);
        QFETCH(bool, busy);
        QFETCH(bool, due);
        const QDate day(2026, 3, 2);
        std::optional<QDateTime> last;
        // Empty text leaves the optional without a value, which is how "no poll has ended yet"
        // reaches the rule.
        if (!lastEnd.isEmpty())
            last = QDateTime(day, QTime::fromString(lastEnd, QStringLiteral("HH:mm:ss")));
        const QDateTime at(day, QTime::fromString(now, QStringLiteral("HH:mm:ss")));
        QCOMPARE(PollDueAtTick(last, at, checkEvery, busy), due);
    }

    // Leaving the box replaces an empty or zero entry with "1", but keeps other numbers as typed:
    // "007" is not shortened to "7".
    void checkEveryOnLeave()
    {
        QCOMPARE(CheckEveryOnLeave(QString()), QStringLiteral("1"));
        QCOMPARE(CheckEveryOnLeave(QStringLiteral("0")), QStringLiteral("1"));
        QCOMPARE(CheckEveryOnLeave(QStringLiteral("007")), QStringLiteral("007"));
        QCOMPARE(CheckEveryOnLeave(QStringLiteral("12")), QStringLiteral("12"));
    }
};

QTEST_APPLESS_MAIN(TestKeywordMatch)
#include "test_keyword_match.moc"
