/*
 * The painting and PDF functions return 0 without producing output, and both preview calls return
 * without opening anything.
 */
#include "browse/grid_print.h"

int PaintGridPages(QPrinter&, const QAbstractItemModel&, const GridPrintSetup&) { return 0; }
int GridPrintToPdf(const QString&, const QAbstractItemModel&, const GridPrintSetup&) { return 0; }
void GridPrintPreview(QWidget*, const QAbstractItemModel&, const GridPrintSetup&) {}
void GridPrintPreview(GridBrowseView&, const QString&, int) {}
