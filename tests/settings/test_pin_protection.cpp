// Keeping the SIM PIN: the key file, the stored form, what the operator is
// told when it cannot be kept, and the digest of a refused PIN.

#include "base/settings/pin_protection.h"
#include "base/settings/settings_store.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

QString RawStoredPin()
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Pellora"),
                    QStringLiteral("Pellora"));
    return store.value(QStringLiteral("SMSCore/Pin")).toString();
}

} // namespace

class TestPinProtection : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_data.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
        ClearSettingsForTesting();
    }

    void keyFileIsTheOwnersAlone()
    {
        // Even with a umask that lets everything through.
        const mode_t previous = umask(0);
        QString problem;
        const bool kept = StorePin(QStringLiteral("4711"), &problem);
        umask(previous);
        QVERIFY2(kept, qPrintable(problem));
        struct stat info {};
        QCOMPARE(stat(QFile::encodeName(PinKeyFilePath()).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0600));
        QCOMPARE(ReadSetting(SettingsSection::SMSCore, QStringLiteral("Pin"), QString()), QStringLiteral("4711"));
        QVERIFY(!RawStoredPin().contains(QLatin1String("4711")));
        // Storing again uses the same key.
        const QByteArray key = [] {
            QFile f(PinKeyFilePath());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        QVERIFY(StorePin(QStringLiteral("8888"), &problem));
        QFile again(PinKeyFilePath());
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), key);
        QVERIFY(StorePin(QString(), &problem));
        QCOMPARE(RawStoredPin(), QString());
    }

    void operatorIsToldWhenThePinCannotBeKept()
    {
        QVERIFY(StorePin(QStringLiteral("1234"), nullptr));
        // The data folder cannot hold a key: a file stands where it would be.
        QTemporaryDir other;
        QFile blocker(other.filePath(QStringLiteral("data")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        qputenv("XDG_DATA_HOME", QFile::encodeName(blocker.fileName()));
        QString problem;
        QVERIFY(!StorePin(QStringLiteral("4711"), &problem));
        QVERIFY2(problem.startsWith(QLatin1String("The PIN cannot be kept:")), qPrintable(problem));
        QVERIFY2(problem.contains(QLatin1String("No PIN is stored")), qPrintable(problem));
        // Neither the new PIN in clear nor the old one is left to be entered.
        QCOMPARE(RawStoredPin(), QString());
        QCOMPARE(ReadSetting(SettingsSection::SMSCore, QStringLiteral("Pin"), QString()), QString());

        // A damaged key file is said as such.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
        QFile key(PinKeyFilePath());
        QVERIFY(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
        key.write("short");
        key.close();
        QVERIFY(!StorePin(QStringLiteral("4711"), &problem));
        QVERIFY2(problem.contains(QLatin1String("damaged")), qPrintable(problem));
    }

    void refusedPinDigest()
    {
        const QString a = PinDigest(QStringLiteral("1234"));
        QVERIFY(!a.isEmpty());
        QCOMPARE(PinDigest(QStringLiteral("1234")), a);
        QVERIFY(PinDigest(QStringLiteral("1235")) != a);
        QVERIFY(!a.contains(QLatin1String("1234")));
        QCOMPARE(PinDigest(QString()), QString());
        // Keyed: another user's key gives another digest of the same PIN.
        QTemporaryDir other;
        qputenv("XDG_DATA_HOME", QFile::encodeName(other.path()));
        QVERIFY(PinDigest(QStringLiteral("1234")) != a);
    }

private:
    QTemporaryDir m_data;
};

QTEST_GUILESS_MAIN(TestPinProtection)
#include "test_pin_protection.moc"
