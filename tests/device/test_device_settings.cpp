#include "base/device/device_settings.h"
#include "base/settings/settings_store.h"
#include "support/fake_gsm_device.h"

#include <QtTest>

// The nineteen device and message texts: one member per key, the defaults
// each reader gives, and the checks that name the key of a bad number.
class TestDeviceSettings : public QObject {
    Q_OBJECT
private slots:
    void init() { ClearSettingsForTesting(); }

    // Each key is stored under its own name and read back into its own
    // member (the PIN through its protected form).
    void everyKeyRoundTrips()
    {
        auto textOf = [](const SettingKey* key) { return key->keyName() + QStringLiteral(" text"); };
        DeviceSettings written;
        for (const SettingKey* key : SettingKeys::DeviceSettingsOrder)
            written[*key] = textOf(key);
        QString problem;
        QVERIFY2(WriteDeviceSettings(written, &problem), qPrintable(problem));
        for (const SettingKey* key : SettingKeys::DeviceSettingsOrder)
            QCOMPARE(ReadSetting(*key), textOf(key));
        QCOMPARE(written.pin, QStringLiteral("Pin text"));
        QCOMPARE(written.wapAction, QStringLiteral("WapAction text"));

        FakeGsmDevice device;
        QCOMPARE(ReadDeviceSettings(device, QString()), written);
        QVERIFY(device.log.isEmpty());
    }

    // Never stored: the settings window takes what the device holds, the
    // port step the fixed defaults, the message step asks the device for its
    // service centre first.
    void defaultsByReader()
    {
        FakeGsmDevice device;
        device.setBaudRate(9600);
        device.setDataBits(7);
        device.setParity(QStringLiteral("E"));
        device.setStopBits(QStringLiteral("2"));
        device.setLongMessage(pdu::LongMode::FormattedSplit);
        device.setCharacter(pdu::Alphabet::EightBit);
        device.log.clear();

        const DeviceSettings window = ReadDeviceSettings(device, QStringLiteral("later"));
        QCOMPARE(
            (QStringList{window.automaticTimer, window.port, window.baudRate, window.dataBits, window.parity,
                         window.stopBits, window.disableCheckPin, window.smsc, window.longMsg, window.character,
                         window.wapAction}),
            (QStringList{"5", "COM1", "9600", "7", "E", "2", "0", "later", "Formatted Split", "ANSI (8-Bit)", "0"}));

        const DeviceSettings port = ReadPortStepSettings();
        QCOMPARE((QStringList{port.port, port.baudRate, port.dataBits, port.parity, port.stopBits}),
                 (QStringList{"COM1", "19200", "8", "N", "1"}));
        QVERIFY(port.smsc.isEmpty() && port.longMsg.isEmpty());

        QVERIFY(device.log.isEmpty());
        const DeviceSettings message = ReadMessageStepSettings(device);
        QCOMPARE(device.log, QStringList{QStringLiteral("SMSC")});
        QCOMPARE((QStringList{message.smsc, message.sendDelay, message.longMsg, message.character, message.validity}),
                 (QStringList{"+447700900000", "1", "Formatted Split", "ANSI (8-Bit)", "Hour"}));
        QVERIFY(message.port.isEmpty());
    }

    // A text the device cannot take names its key; the first bad one in the
    // order of the checks is the one reported.
    void badNumbersNameTheirKey_data()
    {
        QTest::addColumn<QString>("keyName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("error");
        QTest::newRow("baud rate no number") << "BaudRate"
                                             << "fast" << int(ErrorNumber::TypeMismatch);
        QTest::newRow("data bits beyond 16 bits") << "DataBits"
                                                  << "40000" << int(ErrorNumber::Overflow);
        QTest::newRow("delay beyond 32-bit milliseconds") << "SendDelay"
                                                          << "3000000" << int(ErrorNumber::Overflow);
        QTest::newRow("retry empty") << "SendRetry"
                                     << "" << int(ErrorNumber::TypeMismatch);
        QTest::newRow("time-out 1.2.3") << "Timeout"
                                        << "1.2.3" << int(ErrorNumber::TypeMismatch);
    }
    void badNumbersNameTheirKey()
    {
        QFETCH(QString, keyName);
        QFETCH(QString, text);
        QFETCH(int, error);
        DeviceSettings settings = ReadPortStepSettings();
        settings.sendDelay = settings.sendRetry = settings.timeout = QStringLiteral("1");
        const SettingKey* key = nullptr;
        for (const SettingKey* k : SettingKeys::DeviceSettingsOrder)
            key = k->keyName() == keyName ? k : key;
        QVERIFY(key);
        settings[*key] = text;
        // The later keys are bad too: the first one is named.
        if (key == &SettingKeys::BaudRate)
            settings.dataBits = QStringLiteral("x");
        if (key == &SettingKeys::SendDelay)
            settings.timeout = QString();
        try {
            (void)PortSettingsOf(settings);
            (void)MessageSettingsOf(settings);
            QFAIL("no error");
        } catch (const SettingValueError& e) {
            QCOMPARE(&e.key(), key);
            QCOMPARE(e.record().number, error);
        }
    }
};

QTEST_GUILESS_MAIN(TestDeviceSettings)
#include "test_device_settings.moc"
