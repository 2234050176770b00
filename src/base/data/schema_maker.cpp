/*
 * Builds a new database file by running the schema text built into the program, one statement at a
 * time, over a temporary connection of its own. The outcome is all or nothing: an error at any
 * statement closes the connection, deletes the file and is thrown as AppError.
 */
#include "base/data/schema_maker.h"

#include "base/app/error_record.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

QString SchemaText()
{
    QFile file(QStringLiteral(":/schema.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(ErrorNumber::DatabaseFailure, QStringLiteral("schema.sql is not built in"));
    return QString::fromUtf8(file.readAll());
}

void CreateEmptyDatabase(const QString& path)
{
    // Checked first because the clean-up after a failure deletes the file at this path, which must
    // not be one that was there before.
    if (QFileInfo::exists(path))
        throw AppError(58, QStringLiteral("File already exists: ") + path);
    const QString schema = SchemaText();
    // A fresh connection name keeps this from replacing a connection that is already registered.
    const QString name = QStringLiteral("schema-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString failure;
    {
        // The inner block ends the life of db and query before removeDatabase, which needs the
        // connection to be out of use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            failure = db.lastError().text();
        } else {
            QSqlQuery query(db);
            // Statements are separated by ";" at a line end; comments start with "--".
            QString statement;
            const QStringList lines = schema.split(QLatin1Char('\n'));
            for (const QString& raw : lines) {
                const QString line = raw.trimmed();
                if (line.startsWith(QLatin1String("--")) || line.isEmpty())
                    continue;
                statement += raw + QLatin1Char('\n');
                // The semicolon must be the last character of the line: with a comment behind it,
                // the statement would run on into the next lines.
                if (line.endsWith(QLatin1Char(';'))) {
                    if (!query.exec(statement)) {
                        failure = query.lastError().text() + QStringLiteral(": ") + statement;
                        break;
                    }
                    statement.clear();
                }
            }
            // SQLite records WAL mode in the file itself, so later connections find it set.
            if (failure.isEmpty())
                query.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!failure.isEmpty()) {
        QFile::remove(path);
        throw AppError(ErrorNumber::DatabaseFailure, failure, QStringLiteral("SQLite"));
    }
}
