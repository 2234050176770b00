#pragma once

#include "base/records/list_print_layout.h"

#include <QString>

class Dialogs;
class GridBrowseView;
class QAbstractItemModel;
class QPagedPaintDevice;
class QWidget;

// What a printed list carries on each page: the header text in italics at
// the top (none when empty), the column headings repeated on every page, and
// the footer "Page: N" in the centre part of the footer (its left part is
// empty). The list is printed by the program's one page writer, from a
// banded layout made for the list.
using GridPrintSetup = Report::ListPrintSetup;

// Paints every row of the model (its horizontal headings as column
// headings) onto the device's pages. Returns the number of pages painted.
int PaintGridPages(QPagedPaintDevice& device, const QAbstractItemModel& model, const GridPrintSetup& setup);

// Writes the same pages to a PDF file (for tests and exports). Returns the
// number of pages, 0 when the file could not be written.
int GridPrintToPdf(const QString& path, const QAbstractItemModel& model, const GridPrintSetup& setup);

// Shows the print preview of a list through the dialogs, from which the
// operator prints it. The rows are taken as the list shows them now; the
// preview returns at once (it never blocks the caller). Failures are silent.
void GridPrintPreview(Dialogs& dialogs, const QAbstractItemModel& model, const GridPrintSetup& setup);
void GridPrintPreview(GridBrowseView& view, const QString& pageHeader, int printSetting = 1);
