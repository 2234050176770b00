#include "base/data/db_connection.h"

#include <QFileInfo>
#include <QSqlError>
#include <QUrl>
#include <QUuid>

DbConnection::DbConnection()
    : m_connectionName(QStringLiteral("pellora-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

DbConnection::~DbConnection()
{
    release();
}

AppError DbConnection::errorOf(const QSqlError& error)
{
    bool ok = false;
    qint32 number = error.nativeErrorCode().toInt(&ok);
    if (!ok || number == 0)
        number = ErrorNumber::DatabaseFailure;
    QString description = error.databaseText();
    if (description.isEmpty())
        description = error.text();
    if (description.isEmpty())
        description = QStringLiteral("Database error");
    return AppError(number, description, QStringLiteral("SQLite"));
}

void DbConnection::open(const QString& path)
{
    release();
    m_path = path;
    m_connectString = QStringLiteral("Provider=SQLite;Data Source=") + path
        + QStringLiteral(";Persist Security Info=False");

    if (!QFileInfo::exists(path))
        throw AppError(14, QStringLiteral("Unable to open database file: ") + path,
                       QStringLiteral("SQLite"));

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    // mode=rw: SQLite must not create a missing file.
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    url.setQuery(QStringLiteral("mode=rw"));
    db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        const AppError error = errorOf(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw error;
    }
    try {
        // A file that is no database opens and fails only at the first
        // query. The probe is finished before the journal mode is set: an
        // open statement keeps a read transaction, and a database in the
        // rollback-journal mode (made by another program, restored from a
        // copy) cannot change into WAL inside one.
        if (!exists(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'Person'")))
            throw AppError(ErrorNumber::DatabaseFailure,
                           QStringLiteral("The database holds no Pellora tables: ") + path,
                           QStringLiteral("SQLite"));
        exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    } catch (...) {
        release();
        throw;
    }
}

bool DbConnection::isOpen() const
{
    return QSqlDatabase::contains(m_connectionName) && database().isOpen();
}

void DbConnection::release()
{
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase DbConnection::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

QSqlQuery DbConnection::exec(const QString& sql, const QVariantList& params) const
{
    QSqlDatabase db = database();
    if (!db.isOpen())
        throw AppError(3704, QStringLiteral("Operation is not allowed when the object is closed."),
                       QStringLiteral("SQLite"));
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw errorOf(query.lastError());
    for (const QVariant& value : params)
        query.addBindValue(value);
    if (!query.exec())
        throw errorOf(query.lastError());
    return query;
}

bool DbConnection::exists(const QString& sql, const QVariantList& params) const
{
    QSqlQuery query = exec(sql, params);
    return query.next();
}

QVariant DbConnection::scalar(const QString& sql, const QVariantList& params) const
{
    QSqlQuery query = exec(sql, params);
    if (!query.next())
        return QVariant();
    return query.value(0);
}
