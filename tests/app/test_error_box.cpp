#include "base/app/error_record.h"
#include "support/fake_dialogs.h"

#include <QtTest>

#include <limits>

class TestErrorBox : public QObject {
    Q_OBJECT
private slots:
    void textAndSign_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("shown");
        QTest::newRow("positive") << 3146 << "3146";
        // The sign is dropped in the shown number.
        QTest::newRow("negative") << -2147467259 << "2147467259";
        // The positive value does not fit in 32 bits, so negating it as a plain int would
        // overflow.
        QTest::newRow("most negative") << std::numeric_limits<qint32>::min() << "2147483648";
        QTest::newRow("zero") << 0 << "0";
    }

    void textAndSign()
    {
        QFETCH(int, number);
        QFETCH(QString, shown);
        FakeDialogs dialogs;
        StandardErrorBox(dialogs, ErrorRecord{number, QStringLiteral("Disk full"), QStringLiteral("SQLite")});
        QCOMPARE(dialogs.calls.size(), 1);
        const auto& call = dialogs.calls.first();
        QCOMPARE(call.title, QStringLiteral("Pellora Error Message"));
        QCOMPARE(call.icon, DialogIcon::Information);
        const QStringList lines = call.text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0], QStringLiteral("Data Error Please Check All Configuration And Try Again"));
        QCOMPARE(lines[1], QStringLiteral("Error No :") + shown);
        QCOMPARE(lines[2], QStringLiteral("Description :Disk full"));
        QCOMPARE(lines[3], QStringLiteral("Source :SQLite"));
        QVERIFY(
            lines[4].startsWith(QStringLiteral("If You Still Have Same Error Please Send This Error Details To :")));
        QVERIFY(lines[4].size() > 64);
    }
};

// No box is really shown, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestErrorBox)
#include "test_error_box.moc"
