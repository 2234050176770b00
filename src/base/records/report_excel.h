#pragma once

#include "base/records/report_data.h"
#include "base/records/report_layout.h"

#include <QString>

class QIODevice;

namespace Report {

// The report as an Excel workbook (.xlsx): one sheet named by the report's
// title, with the report header's texts on its first row, the page header's
// headings once below them, and then one row per group heading and per
// detail, in print order. Each text of the page header, group header and
// detail stands in the column of its left position, so the workbook keeps
// the report's columns; the headings and the fields keep their borders and
// background. Every cell is written as a string, never as a formula, and
// shows its text as written (one shaped like the format's escape, _x0041_,
// included). False,
// with the reason in error, when the workbook could not be made or out did
// not take every byte.
bool WriteXlsx(QIODevice& out, const Layout& layout, const Table& table, QString* error = nullptr);

} // namespace Report
