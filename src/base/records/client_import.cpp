#include "base/records/client_import.h"

#include "base/data/db_connection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace ClientImport {

namespace {

// SQLite's result code for a refused constraint (a unique name or phone);
// the extended codes keep it in their low byte.
constexpr int SqliteConstraint = 19;

bool IsRefusal(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok && (code & 0xFF) == SqliteConstraint;
}

} // namespace

std::vector<Candidate> Candidates(const SheetData& sheet)
{
    std::vector<Candidate> candidates;
    for (size_t row = 0; row < sheet.rowCount(); ++row) {
        QString name = sheet.cell(row, 0);
        if (!name.isEmpty())
            candidates.push_back(Candidate{std::move(name), sheet.cell(row, 1)});
    }
    return candidates;
}

QString PreviewHeading()
{
    return QStringLiteral("Name:Client");
}

QString PreviewLine(const Candidate& candidate)
{
    return candidate.name + QLatin1Char(':') + candidate.phone;
}

QStringList PreviewLines(const SheetData& sheet)
{
    QStringList lines{PreviewHeading()};
    for (const Candidate& candidate : Candidates(sheet))
        lines << PreviewLine(candidate);
    return lines;
}

QString CutCellsText(const SheetData& sheet)
{
    if (sheet.cutCells == 0)
        return {};
    if (sheet.cutCells == 1)
        return QStringLiteral("A Cell Of This Sheet Holds More Than %1 Characters: Only Its First %1 Are Shown And "
                              "Imported")
            .arg(XlsCellTextLimit);
    return QStringLiteral("%1 Cells Of This Sheet Hold More Than %2 Characters: Only Their First %2 Are Shown And "
                          "Imported")
        .arg(sheet.cutCells)
        .arg(XlsCellTextLimit);
}

Result Import(DbConnection& db, const std::vector<Candidate>& candidates)
{
    QSqlDatabase database = db.database();
    // The name and the phone are the table's second and third columns.
    const QSqlRecord columns = database.record(QStringLiteral("Person"));
    if (columns.count() < 3)
        throw AppError(ErrorNumber::DatabaseFailure, QStringLiteral("The table Person is missing"),
                       QStringLiteral("SQLite"));
    const QString sql =
        QStringLiteral("INSERT INTO Person (%1, %2) VALUES (?, ?)").arg(columns.fieldName(1), columns.fieldName(2));
    if (!database.transaction())
        throw DbConnection::errorOf(database.lastError());
    Result result;
    try {
        QSqlQuery insert(database);
        if (!insert.prepare(sql))
            throw DbConnection::errorOf(insert.lastError());
        for (const Candidate& candidate : candidates) {
            insert.bindValue(0, candidate.name);
            insert.bindValue(1, candidate.phone.isEmpty() ? QVariant() : QVariant(candidate.phone));
            if (insert.exec()) {
                ++result.imported;
            } else if (IsRefusal(insert.lastError())) {
                ++result.skipped;
            } else {
                throw DbConnection::errorOf(insert.lastError());
            }
        }
        insert.finish();
        if (!database.commit())
            throw DbConnection::errorOf(database.lastError());
    } catch (...) {
        database.rollback();
        throw;
    }
    return result;
}

QString FinishedText(const Result& result)
{
    return QStringLiteral("Data Import is Finished\r\nClients Imported : %1\r\nRows Skipped : %2")
        .arg(result.imported)
        .arg(result.skipped);
}

} // namespace ClientImport
