#include "base/device/gsm_device.h"
#include "base/device/pin_step.h"
#include "base/settings/setting_keys.h"
#include "base/settings/settings_store.h"

#include <QTest>
#include <QVariant>

// The PIN step decides over what is known, and asks for a fact only when it
// comes to matter; the record of a refused PIN outlives the run.
class TestPinStep : public QObject {
    Q_OBJECT
private slots:
    void init() { ClearSettingsForTesting(); }

    void decidesOverTheFacts_data()
    {
        // An invalid QVariant: the fact is not known yet.
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QVariant>("refusedBefore");
        QTest::addColumn<QVariant>("attemptsLeft");
        QTest::addColumn<QVariant>("cannotKeep");
        QTest::addColumn<int>("step");
        QTest::addColumn<qint32>("error");
        QTest::addColumn<QString>("said");
        const QVariant unknown;
        const QVariant no(false), yes(true), keepable{QString()};
        const QVariant unwritable(QStringLiteral("the settings file /x cannot be written"));
        using Step = PinDecision::Step;
        const auto row = [&](const char* name, const QString& state, const QString& pin, const QVariant& refused,
                             const QVariant& attempts, const QVariant& keep, Step step, qint32 error = 0,
                             const QString& said = QString()) {
            QTest::newRow(name) << state << pin << refused << attempts << keep << int(step) << error << said;
        };
        row("ready", "READY", "1234", unknown, unknown, unknown, Step::Ready);
        row("ready, no PIN set", "READY", "", unknown, unknown, unknown, Step::Ready);
        row("PIN2 guards the phone book only", "SIM PIN2", "", unknown, unknown, unknown, Step::Ready);
        row("PUK2 too", "SIM PUK2", "", unknown, unknown, unknown, Step::Ready);
        row("PUK, whatever else is known", "SIM PUK", "1234", no, 3, keepable, Step::Refuse,
            GsmDevice::ErrorPukRequired, "asks for its PUK");
        row("state not told", "", "1234", unknown, unknown, unknown, Step::Refuse, GsmDevice::ErrorPinRequired,
            "did not tell whether the SIM is ready");
        row("a code this program does not enter", "PH-SIM PIN", "1234", unknown, unknown, unknown, Step::Refuse,
            GsmDevice::ErrorPinRequired, "asks for \"PH-SIM PIN\"");
        row("no PIN set", "SIM PIN", "", unknown, unknown, unknown, Step::Refuse, GsmDevice::ErrorPinRequired,
            "no PIN is set");
        for (const char* bad : {"123", "123456789", "12a4", "12 34"})
            row(qPrintable(QStringLiteral("not 4 to 8 digits: %1").arg(QLatin1String(bad))), "SIM PIN",
                QString::fromLatin1(bad), unknown, unknown, unknown, Step::Refuse, GsmDevice::ErrorPinRequired,
                "not 4 to 8 digits");
        row("the record is asked first", "SIM PIN", "12345678", unknown, unknown, unknown, Step::LookUpRecord);
        row("refused before, whatever else is known", "SIM PIN", "1234", yes, 3, keepable, Step::Refuse,
            GsmDevice::ErrorPinRejected, "refused this PIN before");
        row("then the attempts", "SIM PIN", "1234", no, unknown, unknown, Step::AskAttempts);
        row("one attempt left", "SIM PIN", "1234", no, 1, keepable, Step::Refuse, GsmDevice::ErrorPinAttempts,
            "has 1 PIN attempt left");
        row("none left", "SIM PIN", "1234", no, 0, keepable, Step::Refuse, GsmDevice::ErrorPinAttempts,
            "has 0 PIN attempts left");
        row("two left: then whether a refusal can be kept", "SIM PIN", "1234", no, 2, unknown, Step::CheckKeepable);
        row("attempts not told", "SIM PIN", "1234", no, -1, unknown, Step::CheckKeepable);
        row("a refusal could not be kept", "SIM PIN", "1234", no, 3, unwritable, Step::Refuse,
            GsmDevice::ErrorPinRequired, "but the settings file /x cannot be written, so a refusal");
        row("everything speaks for it", "SIM PIN", "1234", no, 3, keepable, Step::Enter);
        row("attempts not told, all else well", "SIM PIN", "1234", no, -1, keepable, Step::Enter);
    }
    void decidesOverTheFacts()
    {
        QFETCH(QString, state);
        QFETCH(QString, pin);
        QFETCH(QVariant, refusedBefore);
        QFETCH(QVariant, attemptsLeft);
        QFETCH(QVariant, cannotKeep);
        QFETCH(int, step);
        QFETCH(qint32, error);
        QFETCH(QString, said);
        PinFacts facts;
        facts.simState = state;
        facts.pin = pin;
        if (refusedBefore.isValid())
            facts.refusedBefore = refusedBefore.toBool();
        if (attemptsLeft.isValid())
            facts.attemptsLeft = attemptsLeft.toInt();
        if (cannotKeep.isValid())
            facts.cannotKeep = cannotKeep.toString();
        const PinDecision decision = DecidePin(facts);
        QCOMPARE(int(decision.step), step);
        QCOMPARE(decision.error, error);
        QVERIFY2(decision.text.contains(said), qPrintable(decision.text));
        QCOMPARE(decision.text.isEmpty(), said.isEmpty());
        QVERIFY(!decision.text.contains(pin) || pin.isEmpty());
    }

    // A refusal is kept as a digest, for this run and the next; the PIN
    // the SIM then takes clears it.
    void refusedPinIsRecorded()
    {
        StoredRefusedPin record;
        QVERIFY(!record.holds(QStringLiteral("1234")));
        QCOMPARE(record.whyNotKept(QStringLiteral("1234")), QString());
        QString why;
        QVERIFY(record.keep(QStringLiteral("1234"), &why));
        QVERIFY(record.holds(QStringLiteral("1234")));
        QVERIFY(!record.holds(QStringLiteral("4321")));
        const QString kept = ReadSetting(SettingKeys::RejectedPin);
        QVERIFY(!kept.isEmpty());
        QVERIFY(!kept.contains(QLatin1String("1234")));

        StoredRefusedPin laterStart;
        QVERIFY(laterStart.holds(QStringLiteral("1234")));
        laterStart.clear();
        QVERIFY(!laterStart.holds(QStringLiteral("1234")));
        QCOMPARE(ReadSetting(SettingKeys::RejectedPin), QString());

        // What the settings lost, the run still knows.
        QVERIFY(record.keep(QStringLiteral("5678"), &why));
        ClearSettingsForTesting();
        QVERIFY(record.holds(QStringLiteral("5678")));
        QVERIFY(!StoredRefusedPin().holds(QStringLiteral("5678")));
    }
};

QTEST_GUILESS_MAIN(TestPinStep)
#include "test_pin_step.moc"
