#include "widgets/browse/grid_print.h"

#include "widgets/browse/grid_browse_view.h"

#include <QAbstractItemModel>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTableView>
#include <algorithm>
#include <numeric>

namespace {

GridPrintPreviewHook& PreviewHook()
{
    static GridPrintPreviewHook hook;
    return hook;
}

QString CellText(const QAbstractItemModel& model, int row, int column)
{
    return model.data(model.index(row, column), Qt::DisplayRole).toString();
}

// Column widths in device pixels: each column as wide as its widest text
// among the heading and the first rows, then scaled to the page width.
QVector<int> ColumnWidths(const QAbstractItemModel& model, const QFontMetrics& headingMetrics,
                          const QFontMetrics& bodyMetrics, int pageWidth, int padding)
{
    const int columns = model.columnCount();
    const int sample = std::min(model.rowCount(), 500);
    QVector<int> widths(columns, 0);
    int total = 0;
    for (int c = 0; c < columns; ++c) {
        int width = headingMetrics.horizontalAdvance(model.headerData(c, Qt::Horizontal).toString());
        for (int r = 0; r < sample; ++r)
            width = std::max(width, bodyMetrics.horizontalAdvance(CellText(model, r, c)));
        // A little slack: advances are rounded, and a text that only just
        // fits must not lose its last letter.
        widths[c] = width + 2 * padding + bodyMetrics.averageCharWidth();
        total += widths[c];
    }
    if (total <= 0)
        return widths;
    if (total > pageWidth) {
        // Shrink wide columns first, never below a useful minimum.
        const int minimum = std::min(pageWidth / std::max(columns, 1), headingMetrics.averageCharWidth() * 6);
        double scale = double(pageWidth) / total;
        int used = 0;
        for (int c = 0; c < columns; ++c) {
            widths[c] = std::max(minimum, int(widths[c] * scale));
            used += widths[c];
        }
        if (used > pageWidth) {
            scale = double(pageWidth) / used;
            for (int& w : widths)
                w = int(w * scale);
        }
    }
    return widths;
}

} // namespace

int PaintGridPages(QPrinter& printer, const QAbstractItemModel& model, const GridPrintSetup& setup)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;

    const QRect page(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    QFont bodyFont(QStringLiteral("DejaVu Sans"), 9);
    QFont headingFont = bodyFont;
    headingFont.setBold(true);
    QFont headerFont(QStringLiteral("DejaVu Sans"), 12);
    headerFont.setItalic(true);
    QFont footerFont(QStringLiteral("DejaVu Sans"), 9);

    const QFontMetrics bodyMetrics(bodyFont, &printer);
    const QFontMetrics headingMetrics(headingFont, &printer);
    const QFontMetrics headerMetrics(headerFont, &printer);
    const QFontMetrics footerMetrics(footerFont, &printer);

    const int padding = std::max(2, bodyMetrics.averageCharWidth() / 2);
    const int rowSpacing = setup.printSetting >= 2 ? bodyMetrics.height() / 2 : bodyMetrics.height() / 5;
    const int rowHeight = bodyMetrics.height() + rowSpacing;
    const int headingHeight = headingMetrics.height() + rowSpacing;
    const int footerHeight = footerMetrics.height() * 2;
    const int headerHeight = setup.pageHeader.isEmpty() ? 0 : headerMetrics.height() * 2;
    const QVector<int> widths = ColumnWidths(model, headingMetrics, bodyMetrics, page.width(), padding);
    const int columns = model.columnCount();
    const int rows = model.rowCount();
    const int tableWidth = std::min(page.width(), std::accumulate(widths.begin(), widths.end(), 0));

    auto drawRow = [&](int y, int height, const QFont& font, auto textOf) {
        painter.setFont(font);
        int x = 0;
        for (int c = 0; c < columns; ++c) {
            const QRect cell(x + padding, y, std::max(0, widths[c] - 2 * padding), height);
            const QFontMetrics metrics(font, &printer);
            painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             metrics.elidedText(textOf(c), Qt::ElideRight, cell.width()));
            x += widths[c];
        }
    };

    int pageNumber = 0;
    int row = 0;
    do {
        if (pageNumber > 0 && !printer.newPage())
            break;
        ++pageNumber;
        int y = 0;
        if (headerHeight > 0) {
            painter.setFont(headerFont);
            painter.drawText(QRect(0, y, page.width(), headerHeight), Qt::AlignLeft | Qt::AlignVCenter,
                             setup.pageHeader);
            y += headerHeight;
        }
        // The column headings on every page.
        drawRow(y, headingHeight, headingFont,
                [&](int c) { return model.headerData(c, Qt::Horizontal).toString(); });
        y += headingHeight;
        painter.drawLine(0, y, tableWidth, y);
        const int bottom = page.height() - footerHeight;
        int printedOnPage = 0;
        while (row < rows && (y + rowHeight <= bottom || printedOnPage == 0)) {
            drawRow(y, rowHeight, bodyFont, [&](int c) { return CellText(model, row, c); });
            y += rowHeight;
            ++row;
            ++printedOnPage;
        }
        // Footer: empty left part, "Page: N" in the centre part.
        painter.setFont(footerFont);
        painter.drawText(QRect(0, page.height() - footerHeight, page.width(), footerHeight),
                         Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Page: %1").arg(pageNumber));
    } while (row < rows);

    painter.end();
    return pageNumber;
}

int GridPrintToPdf(const QString& path, const QAbstractItemModel& model, const GridPrintSetup& setup)
{
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    return PaintGridPages(printer, model, setup);
}

void GridPrintPreview(QWidget* parent, const QAbstractItemModel& model, const GridPrintSetup& setup)
{
    if (PreviewHook()) {
        PreviewHook()(parent, model, setup);
        return;
    }
    auto* dialog = new QPrintPreviewDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Print Preview"));
    QPointer<QAbstractItemModel> source(const_cast<QAbstractItemModel*>(&model));
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog, [source, setup](QPrinter* printer) {
        if (source)
            PaintGridPages(*printer, *source, setup);
    });
    // The list going away takes its preview with it.
    QObject::connect(&model, &QObject::destroyed, dialog, &QWidget::close);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->resize(900, 700);
    dialog->open();
}

void GridPrintPreview(GridBrowseView& view, const QString& pageHeader, int printSetting)
{
    GridPrintPreview(&view, *view.model(), GridPrintSetup{pageHeader, printSetting});
}

void SetGridPrintPreviewHook(GridPrintPreviewHook hook)
{
    PreviewHook() = std::move(hook);
}
