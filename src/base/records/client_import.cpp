#include "base/records/client_import.h"

namespace ClientImport {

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

Result Import(const DbConnection& db, const std::vector<Candidate>& candidates)
{
    const ClientsTable::InsertCounts counts = ClientsTable::Insert(db, candidates);
    return Result{counts.added, counts.refused};
}

QString FinishedText(const Result& result)
{
    return QStringLiteral("Data Import is Finished\r\nClients Imported : %1\r\nRows Skipped : %2")
        .arg(result.imported)
        .arg(result.skipped);
}

} // namespace ClientImport
