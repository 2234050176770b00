#pragma once

#include "base/records/report_data.h"
#include "base/records/report_layout.h"

#include <QString>

class QIODevice;

namespace Report {

// The longest text one cell of a workbook holds, in UTF-16 units.
constexpr int MaxCellText = 32767;

// The report as an Excel workbook (.xlsx): one sheet named by the report's
// title, with the report header's texts on its first row, the page header's
// headings once below them, and then one row per group heading and per
// detail, in print order. Each text of the page header, group header and
// detail stands in the column of its left position, so the workbook keeps
// the report's columns; the headings and the fields keep their borders and
// background. Every cell is written as a string, never as a formula, and
// shows its text as written (one shaped like the format's escape, _x0041_,
// included). A text longer than a cell holds is never cut: its first part
// stands in its cell and the rest goes on in the next cells of its row past
// the report's last column, each part whole characters (a pair of
// surrogates is never split).
//
// The rows are written as the cursor gives them, so that none is held
// beyond its own row. False, with the reason in error, when the rows could
// not be read, the workbook could not be made or out did not take every
// byte.
bool WriteXlsx(QIODevice& out, const Layout& layout, RowCursor& rows, QString* error = nullptr);
bool WriteXlsx(QIODevice& out, const Layout& layout, const Table& table, QString* error = nullptr);

// A text cut into the parts that cells hold: each at most MaxCellText units
// once the format's escape is applied, never ending between the two units
// of a surrogate pair. One part for a text that fits (an empty text too).
QStringList CellParts(const QString& text);

} // namespace Report
