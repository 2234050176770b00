#include "base/app/page_opener.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// An opener that writes the page it was given to a file beside it and ends
// with the exit code given.
QString WriteOpener(const QTemporaryDir& dir, int exitCode)
{
    const QString path = dir.filePath(QStringLiteral("opener"));
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return QString();
    script.write(QStringLiteral("#!/bin/sh\necho \"$1\" > \"$(dirname \"$0\")/asked\"\necho chatter\necho noise >&2\n"
                                "exit %1\n")
                     .arg(exitCode)
                     .toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// An empty page in dir, as a help page the opener is asked to show.
QString MakePage(const QTemporaryDir& dir)
{
    const QString page = dir.filePath(QStringLiteral("Overview.htm"));
    QFile file(page);
    if (!file.open(QIODevice::WriteOnly))
        qWarning("cannot write %s", qPrintable(page));
    return page;
}

} // namespace

class TestPageOpener : public QObject {
    Q_OBJECT
private slots:
    // A page the opener shows brings no notice; one it cannot show (no
    // browser: the opener fails, or there is none) brings the notice that
    // names the page.
    void failingOpenersAreTold_data()
    {
        QTest::addColumn<QString>("opener"); // "ok", "fails" or a program that does not exist
        QTest::addColumn<bool>("address");   // the web site rather than a page
        QTest::addColumn<bool>("told");
        QTest::newRow("shown") << "ok" << false << false;
        QTest::newRow("no browser found") << "fails" << false << true;
        QTest::newRow("no opener") << "/nonexistent/xdg-open" << false << true;
        QTest::newRow("web site shown") << "ok" << true << false;
        QTest::newRow("web site, no browser found") << "fails" << true << true;
        QTest::newRow("web site, no opener") << "/nonexistent/xdg-open" << true << true;
    }

    void failingOpenersAreTold()
    {
        QFETCH(QString, opener);
        QFETCH(bool, address);
        QFETCH(bool, told);
        QTemporaryDir dir;
        const QString page = MakePage(dir);
        const QString site = QStringLiteral("https://www.pellora.example/");
        PageOpener pages;
        if (opener == QLatin1String("ok") || opener == QLatin1String("fails"))
            opener = WriteOpener(dir, opener == QLatin1String("ok") ? 0 : 3);
        pages.setOpenerProgram(opener);
        QSignalSpy failed(&pages, &PageOpener::failed);
        if (address)
            pages.openAddress(site);
        else
            pages.open(page);
        QVERIFY(failed.isEmpty());
        QTRY_VERIFY(pages.findChildren<QProcess*>().isEmpty());
        QCOMPARE(failed.size(), told ? 1 : 0);
        if (told) {
            QCOMPARE(failed[0][0].value<Notice>(),
                     address ? PageOpener::NoBrowserForAddressNotice(site) : PageOpener::NoBrowserNotice(page));
        } else {
            QFile asked(dir.filePath(QStringLiteral("asked")));
            QVERIFY(asked.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromLocal8Bit(asked.readAll().trimmed()), address ? site : page);
        }
    }

    // The opener is given the page; a missing page is told at once, without
    // an opener.
    void theOpenerGetsThePage()
    {
        QTemporaryDir dir;
        const QString page = MakePage(dir);
        PageOpener pages;
        pages.setOpenerProgram(WriteOpener(dir, 0));
        pages.open(page);
        QTRY_VERIFY(pages.findChildren<QProcess*>().isEmpty());
        QFile asked(dir.filePath(QStringLiteral("asked")));
        QVERIFY(asked.open(QIODevice::ReadOnly));
        QCOMPARE(asked.readAll().trimmed(), QFile::encodeName(page));

        QSignalSpy failed(&pages, &PageOpener::failed);
        const QString missing = dir.filePath(QStringLiteral("help/none.htm"));
        pages.open(missing);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed[0][0].value<Notice>(), PageOpener::MissingPageNotice(missing));
        QVERIFY(pages.findChildren<QProcess*>().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPageOpener)
#include "test_page_opener.moc"
