#pragma once

#include "base/records/report_data.h"
#include "base/records/report_layout.h"

#include <QString>
#include <QStringList>

namespace Report {

// What a printed list carries on each page: the header text in italics at
// the top (none when empty), the column headings, and the footer "Page: N"
// in the centre.
struct ListPrintSetup {
    QString pageHeader;
    // 1 for every list but the outbox report (2), which prints its rows
    // with more room between them.
    int printSetting = 1;
};

// A list's cells as a report table: one column per heading, named by its
// position ("0", "1", ...), each value as the list shows it.
Table ListTable(const QStringList& headings, const std::vector<QStringList>& rows);

// The banded layout of a printed list, for the page writer: the page header
// (header text and column headings) repeated on every page, one detail row
// per list row, the page footer with the page number. Each column is as wide
// as its widest text (the heading or any row). When the columns are wider
// than pageWidth (twips), the narrow ones (names, phones, dates, numbers)
// keep their width and the widest share the rest, their texts wrapping onto
// more lines of a taller row: no text is ever cut.
Layout ListLayout(const QStringList& headings, const Table& rows, const ListPrintSetup& setup, double pageWidth);

} // namespace Report
