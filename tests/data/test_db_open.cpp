/*
 * Checks that DbConnection can open, read and write a database file built over a plain Qt SQLite
 * connection, for each of four journal modes. MakeForeignDatabase writes the schema and one group
 * into a temporary directory and closes the file before DbConnection opens it.
 */
#include "base/data/db_connection.h"
#include "base/data/schema_maker.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Makes sms.mdb the way another SQLite program does: the schema's statements
// run on a plain connection, the journal left in the mode it is given.
void MakeForeignDatabase(const QString& path, const QString& journalMode)
{
    const QString name = QStringLiteral("foreign-maker");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode=") + journalMode));
        QString schema = SchemaText();
        // Comments go before the split, because a semicolon inside one would cut a statement in
        // two. The split is needed since Qt's SQLite driver runs one statement per exec.
        schema.remove(QRegularExpression(QStringLiteral("--[^\n]*")));
        for (const QString& statement : schema.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (statement.trimmed().isEmpty())
                continue;
            QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
        }
        QVERIFY(query.exec(QStringLiteral("INSERT INTO GroupF (gname) VALUES ('Restored')")));
        db.close();
    }
    // Qt wants every QSqlDatabase and QSqlQuery on a connection gone before its name is removed,
    // hence the inner block. The next data row can then add the same name again.
    QSqlDatabase::removeDatabase(name);
}

} // namespace

// Opening databases the project did not make.
class TestDbOpen : public QObject {
    Q_OBJECT
private slots:
    void opensEveryJournalMode_data()
    {
        QTest::addColumn<QString>("journalMode");
        QTest::newRow("rollback journal (sqlite3 tool, a restored copy)") << "DELETE";
        QTest::newRow("truncated journal") << "TRUNCATE";
        QTest::newRow("persistent journal") << "PERSIST";
        QTest::newRow("already write-ahead") << "WAL";
    }
    void opensEveryJournalMode()
    {
        QFETCH(QString, journalMode);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("sms.mdb"));
        MakeForeignDatabase(path, journalMode);
        // A QVERIFY that fails in a helper returns from the helper only, so the test must ask here
        // before it goes on with a half-made file.
        if (QTest::currentTestFailed())
            return;

        DbConnection db;
        try {
            db.open(path);
        } catch (const AppError& error) {
            QFAIL(qPrintable(error.record().description));
        }
        QVERIFY(db.isOpen());
        QCOMPARE(db.scalar(QStringLiteral("SELECT gname FROM GroupF")).toString(), QStringLiteral("Restored"));
        db.exec(QStringLiteral("INSERT INTO GroupF (gname) VALUES (?)"), {QStringLiteral("Written")});
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM GroupF")).toInt(), 2);
    }
};

QTEST_GUILESS_MAIN(TestDbOpen)
#include "test_db_open.moc"
