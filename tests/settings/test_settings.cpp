#include "base/app/error_record.h"
#include "base/settings/number_text.h"
#include "base/settings/pin_protection.h"
#include "base/settings/settings_store.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() before each test function and again before each data row.
    void init() { ClearSettingsForTesting(); }

    void defaultsAndEmptyValues()
    {
        QCOMPARE(ReadSetting(SettingsSection::SMSCore, QStringLiteral("Port"), QStringLiteral("COM1")),
                 QStringLiteral("COM1"));
        // A numeric default comes back as text, because ReadSetting() returns a string.
        QCOMPARE(ReadSetting(SettingsSection::SendSet, QStringLiteral("AutomaticTimer"), 5), QStringLiteral("5"));
        // Reading stores nothing.
        QCOMPARE(ReadSetting(SettingsSection::SendSet, QStringLiteral("AutomaticTimer"), 7), QStringLiteral("7"));
        WriteSetting(SettingsSection::SMSCore, QStringLiteral("SendDelay"), QString());
        // A stored empty value counts as set, so the default "1" is not used. Only a missing key
        // gives the default.
        QCOMPARE(ReadSetting(SettingsSection::SMSCore, QStringLiteral("SendDelay"), QStringLiteral("1")), QString());
        WriteSetting(SettingsSection::SMSCore, QStringLiteral("SendDelay"), QStringLiteral("4"));
        QCOMPARE(ReadSetting(SettingsSection::SMSCore, QStringLiteral("SendDelay"), QStringLiteral("1")),
                 QStringLiteral("4"));
    }

    void pinNeverInClearYetReadBack()
    {
        const QString pin = QStringLiteral("4711");
        WriteSetting(SettingsSection::SMSCore, QStringLiteral("Pin"), pin);
        QCOMPARE(ReadSetting(SettingsSection::SMSCore, QStringLiteral("Pin"), QString()), pin);

        // This second QSettings object supplies the path of the file and is used further down to
        // overwrite the stored PIN behind the store's back.
        QSettings raw(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Pellora"),
                      QStringLiteral("Pellora"));
        QFile file(raw.fileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        // The key must be found first; otherwise the missing "4711" could simply mean that nothing
        // had been written.
        QVERIFY(content.contains("Pin="));
        QVERIFY(!content.contains("4711"));

        // A stored form that cannot be read back reads as empty.
        raw.setValue(QStringLiteral("SMSCore/Pin"), QStringLiteral("sb1:garbage"));
        raw.sync();
        QCOMPARE(ReadSetting(SettingsSection::SMSCore, QStringLiteral("Pin"), QString()), QString());
        // Text that is not in the stored form is not passed through as a PIN: a clear "4711" gives
        // an empty result.
        QCOMPARE(UnprotectPin(QStringLiteral("4711")), QString());
        // An empty PIN stays empty.
        WriteSetting(SettingsSection::SMSCore, QStringLiteral("Pin"), QString());
        QCOMPARE(ReadSetting(SettingsSection::SMSCore, QStringLiteral("Pin"), QStringLiteral("x")), QString());
    }

    // A secret let go leaves its other holders their text; the last one
    // lets it go for good. A literal is never written.
    void releasedSecretStaysWithItsOtherHolders()
    {
        QString pin = QString::number(73914628);
        QString shared = pin;
        ReleaseSecret(pin);
        QVERIFY(pin.isEmpty());
        QCOMPARE(shared, QStringLiteral("73914628"));
        ReleaseSecret(shared);
        QVERIFY(shared.isEmpty());
        QString literal = QStringLiteral("1234");
        ReleaseSecret(literal);
        QVERIFY(literal.isEmpty());
        QCOMPARE(QStringLiteral("1234"), QString::fromLatin1("1234"));
        QByteArray command = QByteArray("AT+CPIN=\"") + QByteArray::number(1234) + '"';
        QByteArray copy = command;
        ReleaseSecret(command);
        QCOMPARE(copy, QByteArray("AT+CPIN=\"1234\""));
        ReleaseSecret(copy);
        QVERIFY(copy.isEmpty());
    }

    void pinWithLostKeyReadsEmpty()
    {
        WriteSetting(SettingsSection::SMSCore, QStringLiteral("Pin"), QStringLiteral("1234"));
        // The path must be the one the PIN protection uses for its key. If it differed, the key
        // would survive and the PIN would still be read back.
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                      + QStringLiteral("/Pellora/pin.key"));
        QCOMPARE(ReadSetting(SettingsSection::SMSCore, QStringLiteral("Pin"), QString()), QString());
    }

    void wholeNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("error"); // 0: none
        QTest::newRow("plain") << "19200" << 19200 << 0;
        // Halves go to the even neighbour: 2.5 and 4.5 go down to 2 and 4, 7.5 goes up to 8.
        QTest::newRow("half to even down") << "2.5" << 2 << 0;
        QTest::newRow("half to even up") << "7.5" << 8 << 0;
        QTest::newRow("4.5") << "4.5" << 4 << 0;
        QTest::newRow("blanks") << " 30 " << 30 << 0;
        // In the rows that expect an error the 0 for the value is a filler, since the test
        // compares only the error number there.
        QTest::newRow("empty") << "" << 0 << int(ErrorNumber::TypeMismatch);
        QTest::newRow("text") << "abc" << 0 << int(ErrorNumber::TypeMismatch);
        QTest::newRow("16-bit max") << "32767" << 32767 << 0;
        QTest::newRow("16-bit overflow") << "32768" << 0 << int(ErrorNumber::Overflow);
    }

    void wholeNumbers()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QFETCH(int, error);
        try {
            const qint16 value = WholeNumber16(text);
            // Reaching this line means nothing was thrown, so a row that expects an error fails
            // here.
            QCOMPARE(error, 0);
            QCOMPARE(int(value), expected);
        } catch (const AppError& e) {
            QCOMPARE(e.record().number, error);
        }
    }

    void overflow32()
    {
        // 2147483647 is the largest 32-bit signed value; one more must throw instead of wrapping
        // round to a negative number.
        QCOMPARE(WholeNumber32(QStringLiteral("2147483647")), 2147483647);
        QVERIFY_THROWS_EXCEPTION(AppError, WholeNumber32(QStringLiteral("2147483648")));
    }

    void automaticTimerParse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("leading");
        QTest::addColumn<QString>("written");
        // The number at the start of the text counts and the rest is dropped: "4.5.6" gives 4.5,
        // and "x5" gives 0 because it does not begin with one. Writing it back also drops needless
        // zeros and stops, so "007" becomes "7" and "3.0" becomes "3".
        QTest::newRow("empty") << "" << 0.0 << "0";
        QTest::newRow("2.9") << "2.9" << 2.9 << "2.9";
        QTest::newRow("3.0") << "3.0" << 3.0 << "3";
        QTest::newRow("7.5") << "7.5" << 7.5 << "7.5";
        QTest::newRow("leading zeros") << "007" << 7.0 << "7";
        QTest::newRow("trailing text") << "12min" << 12.0 << "12";
        QTest::newRow("two stops") << "4.5.6" << 4.5 << "4.5";
        QTest::newRow("no number") << "x5" << 0.0 << "0";
        QTest::newRow("trailing stop") << "8." << 8.0 << "8";
    }

    void automaticTimerParse()
    {
        QFETCH(QString, text);
        QFETCH(double, leading);
        QFETCH(QString, written);
        QCOMPARE(LeadingNumber(text), leading);
        QCOMPARE(DecimalText(LeadingNumber(text)), written);
    }
};

// These tests need no window or fonts, so a core application object without a display is enough.
QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
