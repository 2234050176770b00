#pragma once

#include "base/records/report_data.h"
#include "base/records/report_layout.h"
#include "base/records/report_pages.h"

#include <QFont>
#include <QPageLayout>
#include <QString>

class QIODevice;
class QPagedPaintDevice;

// The one page writer of the program: it paints a banded layout (a report,
// or a printed list, see list_print_layout.h) onto the pages of any paged
// device: a printer for the preview, a PDF writer for the files.
namespace Report {

// A4 portrait with 2 cm margins.
QPageLayout StandardPageLayout();

// The printable area of the device's page layout, in twips.
PageArea AreaOf(const QPagedPaintDevice& device);

// The font a control prints in; its size is given in twips so that it
// scales with the page.
QFont ControlFont(const Control& control);

// The heights of the bands for each row, measured with the fonts they print
// in: a band whose wrapping field holds more than one line grows. The result
// refers to layout and table, which must outlive it.
BandHeight MeasuredHeights(const Layout& layout, const Table& table);
// Where a band taller than a page may be cut: at the end of a line of its
// tallest wrapping text. The result refers to layout and table.
BandBreak MeasuredBreaks(const Layout& layout, const Table& table);

// Paints the report on the device's pages, within its page layout's
// printable area. Returns the number of pages, 0 when the device could not
// be painted on.
int PaintReport(QPagedPaintDevice& device, const Layout& layout, const Table& table);

// The report as a PDF (1440 dots an inch, StandardPageLayout), written to
// out. False, with the reason in error, when out did not take every byte.
bool WritePdf(QIODevice& out, const Layout& layout, const Table& table, QString* error = nullptr);

} // namespace Report
