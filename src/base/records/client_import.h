#pragma once

#include "base/records/xls_reader.h"

#include <QString>
#include <QStringList>

#include <vector>

class DbConnection;

// Adding clients from a worksheet: the first column is the name, the second
// the phone; rows without a name are not imported; further columns are
// shown but never imported.
namespace ClientImport {

struct Candidate {
    QString name;
    QString phone;
};

// The rows to import, in sheet order: those whose first value is not empty.
std::vector<Candidate> Candidates(const SheetData& sheet);

// The "Field Data" lines: "Name:Client", then the name, ":" and the phone
// of every row to import.
QStringList PreviewLines(const SheetData& sheet);

struct Result {
    int imported = 0;
    // Rows the database refused (a name or a phone it already holds, or one
    // that came earlier in the same sheet).
    int skipped = 0;
};

// Adds one client per candidate, with the name and phone only (the group
// and the free fields stay empty), in one transaction: a row the database
// refuses is skipped and counted, the others are kept. Throws AppError
// when the transaction itself fails; nothing is added then.
Result Import(DbConnection& db, const std::vector<Candidate>& candidates);

// The closing notice's text: how many clients were added and how many rows
// were refused.
QString FinishedText(const Result& result);

} // namespace ClientImport
