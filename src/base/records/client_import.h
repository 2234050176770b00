#pragma once

#include "base/contacts/clients_table.h"
#include "base/records/xls_reader.h"

#include <QString>
#include <QStringList>

#include <vector>

class DbConnection;

// Adding clients from a worksheet: the first column is the name, the second
// the phone; rows without a name are not imported; further columns are
// shown but never imported.
namespace ClientImport {

// A row to import: its name and its phone.
using Candidate = ClientsTable::NewClient;

// The rows to import, in sheet order: those whose first value is not empty.
// They share the sheet's texts.
std::vector<Candidate> Candidates(const SheetData& sheet);

// The "Field Data" heading line, "Name:Client".
QString PreviewHeading();
// The "Field Data" line of one row to import: the name, ":" and the phone.
QString PreviewLine(const Candidate& candidate);
// All the "Field Data" lines: the heading, then a line per row to import.
QStringList PreviewLines(const SheetData& sheet);

// What the operator is told when texts of the sheet were cut to a cell's
// length; empty when none was.
QString CutCellsText(const SheetData& sheet);

struct Result {
    int imported = 0;
    // Rows the database refused (a name or a phone it already holds, or one
    // that came earlier in the same sheet).
    int skipped = 0;
};

// Adds one client per candidate, with the name and phone only (the group
// and the free fields stay empty), in one transaction (ClientsTable::Insert):
// a row the database refuses is skipped and counted, the others are kept.
// Throws AppError when the transaction itself fails; nothing is added then.
Result Import(const DbConnection& db, const std::vector<Candidate>& candidates);

// The closing notice's text: how many clients were added and how many rows
// were refused.
QString FinishedText(const Result& result);

} // namespace ClientImport
