#include "support/test_database.h"

#include "base/data/db_connection.h"
#include "base/data/db_transaction.h"
#include "base/data/db_values.h"
#include "base/data/schema_maker.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

class TestDatabaseRules : public QObject {
    Q_OBJECT
private slots:
    void missingFileIsNeverCreated()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sms.mdb"));
        DbConnection db;
        QVERIFY_THROWS_EXCEPTION(AppError, db.open(path));
        // SQLite by default creates a missing file when it opens a database, so the exception
        // alone is not enough: the path must still be absent afterwards.
        QVERIFY(!QFile::exists(path));
        QVERIFY(!db.isOpen());
    }

    void schemaHasElevenTablesInColumnOrder()
    {
        TestDatabase t;
        // sqlite_sequence is SQLite's own bookkeeping table for AUTOINCREMENT keys and would add
        // one to the count.
        QSqlQuery q = t.db().exec(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence' ORDER BY name"));
        QStringList tables;
        while (q.next())
            tables << q.value(0).toString();
        QCOMPARE(tables.size(), 11);
        QSqlQuery cols = t.db().exec(QStringLiteral("SELECT * FROM OutBoxSMS"));
        const QStringList expected{"OutID",      "OutName", "OutTel", "OutMsg",   "OutDate",   "OutFlash", "OutLong",
                                   "OutUnicode", "WapType", "WapUrl", "SendType", "StartDate", "StartTime"};
        // Columns are compared by position, so code that reads OutBoxSMS by index depends on this
        // order; a column put in the middle shifts the later ones and fails here.
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(cols.record().fieldName(i), expected[i]);
    }

    void uniquenessIgnoresLetterCase_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("refused");
        QTest::newRow("group in other case") << "INSERT INTO GroupF (gname) VALUES ('Friends')"
                                             << "INSERT INTO GroupF (gname) VALUES ('FRIENDS')" << true;
        QTest::newRow("client name in other case") << "INSERT INTO Person (Pname, Ptel) VALUES ('Anna', '1')"
                                                   << "INSERT INTO Person (Pname, Ptel) VALUES ('anna', '2')" << true;
        QTest::newRow("same phone") << "INSERT INTO Person (Pname, Ptel) VALUES ('A', '+441')"
                                    << "INSERT INTO Person (Pname, Ptel) VALUES ('B', '+441')" << true;
        // An empty name is outside the uniqueness rule. The phones differ in this row and the
        // next, so only the name could cause a refusal.
        QTest::newRow("two clients without a name") << "INSERT INTO Person (Pname, Ptel) VALUES ('', '1')"
                                                    << "INSERT INTO Person (Pname, Ptel) VALUES ('', '2')" << false;
        QTest::newRow("two clients with no name at all") << "INSERT INTO Person (Ptel) VALUES ('1')"
                                                         << "INSERT INTO Person (Ptel) VALUES ('2')" << false;
    }

    void uniquenessIgnoresLetterCase()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, refused);
        TestDatabase t;
        // The first insert stays outside the try block, so a failure here cannot pass for the
        // refusal expected of the second.
        t.db().exec(first);
        bool threw = false;
        try {
            t.db().exec(second);
        } catch (const AppError&) {
            threw = true;
        }
        QCOMPARE(threw, refused);
    }

    void apostropheAndCaseInLookups()
    {
        TestDatabase t;
        t.db().exec(QStringLiteral("INSERT INTO GroupF (gname) VALUES (?)"), {QStringLiteral("O'Brien's")});
        t.db().exec(QStringLiteral("INSERT INTO Person (Pname, Ptel, PGroup) VALUES (?, ?, ?)"),
                    {QStringLiteral("O'Brien"), QStringLiteral("+44 1'2"), QStringLiteral("O'Brien's")});
        QVERIFY(t.db().exists(QStringLiteral("SELECT 1 FROM GroupF WHERE gname = ?"), {QStringLiteral("o'brien's")}));
        QVERIFY(t.db().exists(QStringLiteral("SELECT 1 FROM Person WHERE PGroup = ?"), {QStringLiteral("O'BRIEN'S")}));
        QVERIFY(t.db().exists(QStringLiteral("SELECT 1 FROM Person WHERE Pname = ?"), {QStringLiteral("o'brien")}));
        // O is what would be left of O'Brien if the text were cut at the apostrophe, and it must
        // not match.
        QVERIFY(!t.db().exists(QStringLiteral("SELECT 1 FROM Person WHERE Pname = ?"), {QStringLiteral("O")}));
    }

    void keysFollowInsertOrder()
    {
        TestDatabase t;
        for (int i = 0; i < 3; ++i)
            t.db().exec(QStringLiteral("INSERT INTO ResKey (KeyWord) VALUES (?)"), {QString::number(i)});
        // The loop gives keys 1, 2 and 3 to the words 0, 1 and 2, so this deletes the highest key.
        // A plain SQLite row id would hand out 3 again; the next insert must get 4.
        t.db().exec(QStringLiteral("DELETE FROM ResKey WHERE KeyWord = '2'"));
        t.db().exec(QStringLiteral("INSERT INTO ResKey (KeyWord) VALUES ('new')"));
        // A key is never reused, so key order stays the order of adding.
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT max(KeyID) FROM ResKey")).toInt(), 4);
    }

    // Times are stored as "yyyy-MM-ddTHH:mm:ss", whatever the year.
    void timesAreStoredAsIsoText_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("stored");
        QTest::newRow("a day") << QDateTime(QDate(2026, 12, 21), QTime(10, 30, 5)) << "2026-12-21T10:30:05";
        QTest::newRow("midnight, early year") << QDateTime(QDate(999, 1, 2), QTime(0, 0)) << "0999-01-02T00:00:00";
        QTest::newRow("last second") << QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)) << "9999-12-31T23:59:59";
        QTest::newRow("no time") << QDateTime() << QString();
    }
    void timesAreStoredAsIsoText()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, stored);
        QCOMPARE(DbDateTime(time), stored);
        QCOMPARE(DbDateTime(time).isNull(), stored.isNull());
        if (time.isValid())
            QCOMPARE(ParseDbDateTime(stored), time.addMSecs(-time.time().msec()));
    }

    // Number columns read as a flag or a count, whatever another program
    // stored in them (a phone number in a flag column once read beyond int's
    // range); through Qt SQL and through SQLite's own statements alike.
    void numberColumnsReadWithinRange_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("number");
        QTest::newRow("flag") << QVariant(1) << 1;
        QTest::newRow("stored as a fraction") << QVariant(-2.9) << -2;
        QTest::newRow("fraction dropped") << QVariant(QStringLiteral("2.9")) << 2;
        QTest::newRow("empty") << QVariant() << 0;
        QTest::newRow("no number") << QVariant(QStringLiteral("yes")) << 0;
        QTest::newRow("not a number") << QVariant(QStringLiteral("nan")) << 0;
        QTest::newRow("phone number") << QVariant(Q_INT64_C(447700900123)) << std::numeric_limits<int>::max();
        QTest::newRow("far below") << QVariant(QStringLiteral("-1e300")) << std::numeric_limits<int>::min();
        QTest::newRow("infinite") << QVariant(QStringLiteral("inf")) << std::numeric_limits<int>::max();
    }

    void numberColumnsReadWithinRange()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, number);
        TestDatabase t;
        t.db().exec(QStringLiteral("INSERT INTO ResKey (KeyFlash) VALUES (?)"), {stored});
        QCOMPARE(DbNumber(t.db().scalar(QStringLiteral("SELECT KeyFlash FROM ResKey"))), number);
        DbKeptStatement select(t.db(), QStringLiteral("SELECT KeyFlash FROM ResKey"));
        QVERIFY(select.next());
        QCOMPARE(select.number(0), number);
        QCOMPARE(select.optionalNumber(0), stored.isValid() ? std::optional<int>(number) : std::nullopt);
        QVERIFY(!select.next());
    }
};

QTEST_GUILESS_MAIN(TestDatabaseRules)
#include "test_database.moc"
