#include "base/app/app_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestAppFolder : public QObject {
    Q_OBJECT
private slots:
    // The program's own folder when it may be written, otherwise Pellora's
    // folder among the user's data.
    void programFolderOrUserData_data()
    {
        QTest::addColumn<QString>("programFolder"); // relative to a temporary folder, or absolute
        QTest::addColumn<bool>("own");
        QTest::newRow("a folder it may write") << "app" << true;
        QTest::newRow("a missing folder") << "gone" << false;
        QTest::newRow("a file, not a folder") << "file" << false;
        QTest::newRow("below a device") << "/dev/null/app" << false;
    }

    void programFolderOrUserData()
    {
        QFETCH(QString, programFolder);
        QFETCH(bool, own);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("app")));
        QFile file(dir.filePath(QStringLiteral("file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString data = dir.filePath(QStringLiteral("data"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        const QString program = QDir::isAbsolutePath(programFolder) ? programFolder : dir.filePath(programFolder);
        QCOMPARE(ApplicationFolderFor(program), own ? program : data + QStringLiteral("/Pellora"));
        QCOMPARE(UserDataFolder(), data + QStringLiteral("/Pellora"));
    }

    // Without XDG_DATA_HOME the user's data are under ~/.local/share.
    void userDataDefaultsUnderHome()
    {
        qunsetenv("XDG_DATA_HOME");
        QCOMPARE(UserDataFolder(), QDir::homePath() + QStringLiteral("/.local/share/Pellora"));
    }
};

QTEST_GUILESS_MAIN(TestAppFolder)
#include "test_app_folder.moc"
