#pragma once

#include "base/records/report_data.h"
#include "base/records/report_layout.h"

#include <QString>

class DbConnection;
class Dialogs;

// The three uses of a report: its preview (from which the operator prints),
// a PDF file and an Excel workbook. A list report reads its rows from its
// query when it is used; the blank form reads nothing.
namespace ReportOutput {

// Reads the rows of a list report; a layout without data gets none. Throws
// AppError when the query fails.
Report::Table ReadRows(DbConnection& db, const Report::Layout& layout, const Report::Query& query);

// Shows the preview of the report over these rows (kept with the preview).
void Preview(Dialogs& dialogs, const Report::Layout& layout, const Report::Table& rows);

enum class FileKind { Pdf, Excel };

// Writes the report over its query's rows to a file, whole or not at all.
// False, with the reason in error, when the rows cannot be read or the file
// cannot be written.
bool WriteFile(DbConnection& db, FileKind kind, const QString& path, const Report::Layout& layout,
               const Report::Query& query, QString* error = nullptr);

} // namespace ReportOutput
