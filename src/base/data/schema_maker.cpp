#include "base/data/schema_maker.h"

#include "base/app/app_folder.h"
#include "base/app/error_record.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString SchemaText()
{
    QFile file(QStringLiteral(":/schema.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(ErrorNumber::DatabaseFailure, QStringLiteral("schema.sql is not built in"));
    return QString::fromUtf8(file.readAll());
}

void CreateEmptyDatabase(const QString& path)
{
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        throw AppError(58, QStringLiteral("File already exists: ") + path);
    const QString schema = SchemaText();
    // The operator's alone from the start: its folders made for the owner
    // when missing, the file made empty (an empty file is an empty
    // database) with the owner's mode, never through a link.
    const QString folder = QFileInfo(path).absolutePath();
    if (!MakeOwnFolder(folder))
        throw AppError(76, QStringLiteral("Path not found: ") + folder);
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0)
        throw AppError(
            75,
            QStringLiteral("Path/File access error: %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    ::close(fd);
    const QString name = QStringLiteral("schema-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString failure;
    {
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
                if (line.endsWith(QLatin1Char(';'))) {
                    if (!query.exec(statement)) {
                        failure = query.lastError().text() + QStringLiteral(": ") + statement;
                        break;
                    }
                    statement.clear();
                }
            }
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
