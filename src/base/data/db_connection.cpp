#include "base/data/db_connection.h"

#include "base/app/app_folder.h"
#include "base/data/db_transaction.h"

#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>
#include <QUuid>

#include <sqlite3.h>
#include <string>
#include <unordered_map>

// Row changes per table as SQLite's update hook reports them, checked
// against SQLite's own count of changes, which also holds the rows a DELETE
// without WHERE removes at once (the hook is not told of those).
struct DbConnection::ChangeLog {
    sqlite3* handle = nullptr;
    std::unordered_map<std::string, qint64> byTable; // table names in lower case
    std::string lastTable;
    qint64* lastCount = nullptr;
    qint64 reported = 0; // changes the hook reported
    qint64 reportedAtSync = 0;
    qint64 countedAtSync = 0; // sqlite3_total_changes64 at the last sync
    qint64 unattributed = 0;

    static void OnRowChange(void* context, int, const char*, const char* table, sqlite3_int64)
    {
        auto* log = static_cast<ChangeLog*>(context);
        ++log->reported;
        if (!log->lastCount || log->lastTable != table) {
            log->lastTable = table;
            std::string key(table);
            for (char& c : key)
                if (c >= 'A' && c <= 'Z')
                    c = char(c + 32);
            log->lastCount = &log->byTable[key];
        }
        ++*log->lastCount;
    }

    void sync()
    {
        const qint64 counted = sqlite3_total_changes64(handle);
        // Changes made by triggers are reported but not counted: only a
        // count above the reports means changes the hook did not see.
        const qint64 missed = (counted - countedAtSync) - (reported - reportedAtSync);
        if (missed > 0)
            unattributed += missed;
        countedAtSync = counted;
        reportedAtSync = reported;
    }
};

// Prepared statements by their SQL; a statement in use by one
// DbKeptStatement is not handed to a second one at the same time.
struct DbConnection::KeptStatements {
    struct Entry {
        sqlite3_stmt* statement = nullptr;
        bool inUse = false;
    };
    std::unordered_map<QString, Entry> bySql;
    std::unordered_map<sqlite3_stmt*, Entry*> byStatement;
    QHash<QString, QSqlQuery> idleQueries;

    ~KeptStatements()
    {
        idleQueries.clear();
        for (auto& [sql, entry] : bySql)
            sqlite3_finalize(entry.statement);
    }
};

sqlite3_stmt* DbConnection::takeStatement(const QString& sql, bool* kept) const
{
    // Both are there from the opening to the release (they are made last
    // and dropped first), so they tell an open connection without asking Qt.
    if (!m_kept || !m_changes)
        throw AppError(3704, QStringLiteral("Operation is not allowed when the object is closed."),
                       QStringLiteral("SQLite"));
    const auto found = m_kept->bySql.find(sql);
    if (found != m_kept->bySql.end() && !found->second.inUse) {
        found->second.inUse = true;
        *kept = true;
        return found->second.statement;
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(m_changes->handle, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &statement,
                           nullptr)
        != SQLITE_OK) {
        const AppError error(sqlite3_extended_errcode(m_changes->handle),
                             QString::fromUtf8(sqlite3_errmsg(m_changes->handle)), QStringLiteral("SQLite"));
        sqlite3_finalize(statement);
        throw error;
    }
    *kept = found == m_kept->bySql.end();
    if (*kept) {
        // The first of its SQL: kept by the connection from now on.
        KeptStatements::Entry& entry = m_kept->bySql[sql];
        entry.statement = statement;
        entry.inUse = true;
        m_kept->byStatement[statement] = &entry;
    }
    return statement;
}

QSqlQuery DbConnection::takeQuery(const QString& sql) const
{
    if (!isOpen())
        throw AppError(3704, QStringLiteral("Operation is not allowed when the object is closed."),
                       QStringLiteral("SQLite"));
    if (m_kept) {
        const auto idle = m_kept->idleQueries.find(sql);
        if (idle != m_kept->idleQueries.end()) {
            QSqlQuery query = std::move(*idle);
            m_kept->idleQueries.erase(idle);
            return query;
        }
    }
    QSqlQuery query(database());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw errorOf(query.lastError());
    return query;
}

void DbConnection::giveBackQuery(const QString& sql, QSqlQuery query, quint64 opening) const
{
    if (!m_kept || opening != m_openings || m_kept->idleQueries.contains(sql))
        return;
    query.finish();
    m_kept->idleQueries.insert(sql, std::move(query));
}

void DbConnection::giveBackStatement(sqlite3_stmt* statement, bool kept) const
{
    if (!kept) {
        sqlite3_finalize(statement);
        return;
    }
    // A connection released meanwhile has finalized its statements.
    if (!m_kept)
        return;
    const auto found = m_kept->byStatement.find(statement);
    if (found == m_kept->byStatement.end())
        return;
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    found->second->inUse = false;
}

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
        throw AppError(14, QStringLiteral("Unable to open database file: ") + path, QStringLiteral("SQLite"));
    // The clients and their messages are the operator's alone, whoever made
    // the file; SQLite gives its write-ahead log and index the database's
    // own mode when it makes them.
    KeepToOwner(path);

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
        watchChanges();
        // A file that is no database opens and fails only at the first
        // query. The probe is finished before the journal mode is set: an
        // open statement keeps a read transaction, and a database in the
        // rollback-journal mode (made by another program, restored from a
        // copy) cannot change into WAL inside one.
        if (!exists(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'Person'")))
            throw AppError(ErrorNumber::DatabaseFailure,
                           QStringLiteral("The database holds no Pellora tables: ") + path, QStringLiteral("SQLite"));
        exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        // Those a program made before the database was kept to its owner.
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            const QString beside = path + QLatin1String(suffix);
            if (QFileInfo::exists(beside))
                KeepToOwner(beside);
        }
    } catch (...) {
        release();
        throw;
    }
}

void DbConnection::watchChanges()
{
    const QVariant handle = database().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw AppError(ErrorNumber::DatabaseFailure, QStringLiteral("The SQLite driver gives no handle"),
                       QStringLiteral("SQLite"));
    m_kept = std::make_unique<KeptStatements>();
    ++m_openings;
    m_changes = std::make_unique<ChangeLog>();
    m_changes->handle = *static_cast<sqlite3* const*>(handle.constData());
    m_changes->countedAtSync = sqlite3_total_changes64(m_changes->handle);
    sqlite3_update_hook(m_changes->handle, &ChangeLog::OnRowChange, m_changes.get());
}

qint64 DbConnection::tableWrites(const QString& table) const
{
    if (!m_changes || !isOpen())
        return -1;
    m_changes->sync();
    const auto it = m_changes->byTable.find(table.toLower().toStdString());
    return m_changes->unattributed + (it == m_changes->byTable.end() ? 0 : it->second);
}

qint64 DbConnection::outsideWrites() const
{
    if (!m_changes || !isOpen())
        return -1;
    try {
        // A list asks at every write it makes: the statement is kept.
        DbKeptStatement version(*this, QStringLiteral("PRAGMA data_version"));
        const qint64 value = version.next() ? version.key(0) : -1;
        version.reset();
        return value;
    } catch (const AppError&) {
        return -1;
    }
}

bool DbConnection::isOpen() const
{
    return QSqlDatabase::contains(m_connectionName) && database().isOpen();
}

void DbConnection::release()
{
    // Rows read over this connection are not those of the next file opened.
    m_sharedRows.clear();
    // Finalized first: SQLite does not close a connection with statements.
    m_kept.reset();
    if (m_changes) {
        sqlite3_update_hook(m_changes->handle, nullptr, nullptr);
        m_changes.reset();
    }
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

std::shared_ptr<RowSnapshot> DbConnection::sharedRows(const QString& table) const
{
    const auto found = m_sharedRows.find(table.toLower());
    if (found == m_sharedRows.end())
        return nullptr;
    std::shared_ptr<RowSnapshot> rows = found->lock();
    if (!rows)
        m_sharedRows.erase(found);
    return rows;
}

void DbConnection::shareRows(const QString& table, const std::shared_ptr<RowSnapshot>& rows) const
{
    m_sharedRows.insert(table.toLower(), rows);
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

// A lookup reads its answer at once: its statement is kept for the next.
bool DbConnection::exists(const QString& sql, const QVariantList& params) const
{
    DbKeptStatement statement(*this, sql);
    for (int i = 0; i < params.size(); ++i)
        statement.bindValue(i, params[i]);
    const bool found = statement.next();
    statement.reset();
    return found;
}

QVariant DbConnection::scalar(const QString& sql, const QVariantList& params) const
{
    DbStatement statement(*this, sql);
    QSqlQuery& query = statement.run(params);
    if (!query.next())
        return QVariant();
    return query.value(0);
}
