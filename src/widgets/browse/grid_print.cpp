#include "widgets/browse/grid_print.h"

#include "base/app/dialogs.h"
#include "base/records/list_export.h"
#include "base/records/page_writer.h"
#include "widgets/browse/grid_browse_view.h"

#include <QAbstractItemModel>
#include <QPagedPaintDevice>
#include <QPdfWriter>

#include <memory>

namespace {

// A list held for printing: its layout is made for the page it goes on.
struct PrintedList {
    QStringList headings;
    Report::Table rows;
    GridPrintSetup setup;

    // The layout is worked out at each call from the width of the given device, so one snapshot
    // can be painted on devices with different pages.
    int paint(QPagedPaintDevice& device) const
    {
        const Report::Layout layout = Report::ListLayout(headings, rows, setup, Report::AreaOf(device).width);
        return Report::PaintReport(device, layout, rows);
    }
};

std::shared_ptr<PrintedList> Snapshot(const QAbstractItemModel& model, const GridPrintSetup& setup)
{
    const ExportTable table = TableOfModel(model);
    return std::make_shared<PrintedList>(
        PrintedList{table.headings, Report::ListTable(table.headings, table.rows), setup});
}

} // namespace

int PaintGridPages(QPagedPaintDevice& device, const QAbstractItemModel& model, const GridPrintSetup& setup)
{
    return Snapshot(model, setup)->paint(device);
}

int GridPrintToPdf(const QString& path, const QAbstractItemModel& model, const GridPrintSetup& setup)
{
    QPdfWriter writer(path);
    // Resolution and page layout come before the painting, which measures the writer to lay out
    // the columns.
    writer.setResolution(1440);
    writer.setPageLayout(Report::StandardPageLayout());
    return PaintGridPages(writer, model, setup);
}

void GridPrintPreview(Dialogs& dialogs, const QAbstractItemModel& model, const GridPrintSetup& setup)
{
    const std::shared_ptr<PrintedList> list = Snapshot(model, setup);
    dialogs.printPreview(QStringLiteral("Print Preview"),
                         [list](QPagedPaintDevice& device) { return list->paint(device); });
}

void GridPrintPreview(GridBrowseView& view, const QString& pageHeader, int printSetting)
{
    GridPrintPreview(view.dialogs(), *view.model(), GridPrintSetup{pageHeader, printSetting});
}
