#include "base/browse/row_store.h"

#include <QDate>
#include <QTest>

class TestRowStore : public QObject {
    Q_OBJECT
private slots:
    // A value handed in comes back as the database would give it back.
    void valuesComeBackAsStored_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        const QVariant null(QMetaType::fromType<QString>());
        QTest::newRow("invalid is NULL") << QVariant() << null;
        QTest::newRow("null text is NULL") << QVariant(QString()) << null;
        QTest::newRow("empty text stays text") << QVariant(QString("")) << QVariant(QString(""));
        QTest::newRow("text") << QVariant(QString("O'Brien €")) << QVariant(QString("O'Brien €"));
        QTest::newRow("past the basic plane")
            << QVariant(QString::fromUtf8("\xF0\x9F\x98\x80")) << QVariant(QString::fromUtf8("\xF0\x9F\x98\x80"));
        QTest::newRow("whole number") << QVariant(-9007199254740993LL) << QVariant(qlonglong(-9007199254740993LL));
        QTest::newRow("int") << QVariant(7) << QVariant(qlonglong(7));
        QTest::newRow("bool") << QVariant(true) << QVariant(qlonglong(1));
        QTest::newRow("real") << QVariant(2.5) << QVariant(2.5);
        QTest::newRow("blob, odd") << QVariant(QByteArray("\x00\xff\x7f", 3))
                                   << QVariant(QByteArray("\x00\xff\x7f", 3));
        QTest::newRow("blob, even") << QVariant(QByteArray("ab")) << QVariant(QByteArray("ab"));
        QTest::newRow("empty blob") << QVariant(QByteArray("")) << QVariant(QByteArray(""));
        QTest::newRow("date as its text") << QVariant(QDate(2024, 3, 1)) << QVariant(QString("2024-03-01"));
    }

    void valuesComeBackAsStored()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        RowStore store(3);
        const int row = store.append({QString("before"), value, 42});
        const QVariant back = store.value(row, 1);
        QCOMPARE(back.metaType(), expected.metaType());
        QCOMPARE(back.isNull(), expected.isNull());
        QCOMPARE(back, expected);
        // The neighbours keep theirs.
        QCOMPARE(store.value(row, 0), QVariant(QString("before")));
        QCOMPARE(store.value(row, 2), QVariant(qlonglong(42)));
    }

    // Many rows over several blocks, a row larger than a block, a row given
    // new values and a removed one: every index keeps its own values.
    void rowsKeepTheirPlace()
    {
        RowStore store(2);
        const QString huge(700000, QChar('x'));
        for (int i = 0; i < 30000; ++i)
            QCOMPARE(store.append({QString("name %1").arg(i), i}), i);
        QCOMPARE(store.append({huge, -1}), 30000);
        store.append({QString("after"), 1});
        store.replace(5, {QString("five"), 55});
        store.remove(6);
        store.squeeze();
        store.append({QString("last"), 2});
        QCOMPARE(store.size(), 30003);
        QCOMPARE(store.liveCount(), 30002);
        QCOMPARE(store.value(0, 0).toString(), QString("name 0"));
        QCOMPARE(store.value(29999, 0).toString(), QString("name 29999"));
        QCOMPARE(store.value(29999, 1).toLongLong(), 29999);
        QCOMPARE(store.value(30000, 0).toString(), huge);
        QCOMPARE(store.value(30001, 0).toString(), QString("after"));
        QCOMPARE(store.value(30002, 0).toString(), QString("last"));
        QCOMPARE(store.value(5, 0).toString(), QString("five"));
        QCOMPARE(store.value(5, 1).toLongLong(), 55);
        QVERIFY(!store.isLive(6));
        QVERIFY(!store.value(6, 0).isValid());
        QCOMPARE(store.cell(7, 0).text, QStringView(u"name 7"));
    }
};

QTEST_APPLESS_MAIN(TestRowStore)
#include "test_row_store.moc"
