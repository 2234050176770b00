#pragma once

#include <QString>
#include <functional>

class QAbstractItemModel;
class QPrinter;
class QWidget;
class GridBrowseView;

// What a printed list carries on each page: the header text in italics at
// the top (none when empty), the column headings repeated on every page, and
// the footer "Page: N" in the centre part of the footer (its left part is
// empty).
struct GridPrintSetup {
    QString pageHeader;
    // 1 for every list but the outbox report (2): the report prints its rows
    // with a little more room between them.
    int printSetting = 1;
};

// Paints every row of the model (its horizontal headings as column
// headings) onto the printer's pages. Returns the number of pages painted.
int PaintGridPages(QPrinter& printer, const QAbstractItemModel& model,
                   const GridPrintSetup& setup);

// Writes the same pages to a PDF file (for tests and exports). Returns the
// number of pages, 0 when the file could not be written.
int GridPrintToPdf(const QString& path, const QAbstractItemModel& model,
                   const GridPrintSetup& setup);

// Shows the print preview of a list, from which the operator prints it.
// The preview is window-modal and returns at once (it never blocks the
// caller); it closes itself when the list goes away. Failures are silent.
void GridPrintPreview(QWidget* parent, const QAbstractItemModel& model,
                      const GridPrintSetup& setup);
void GridPrintPreview(GridBrowseView& view, const QString& pageHeader, int printSetting = 1);

// Tests: while a hook is set, GridPrintPreview calls it instead of showing
// the preview. Pass an empty function to show the preview again.
using GridPrintPreviewHook =
    std::function<void(QWidget* parent, const QAbstractItemModel& model, const GridPrintSetup& setup)>;
void SetGridPrintPreviewHook(GridPrintPreviewHook hook);
