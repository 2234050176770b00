/*
 * Turns a list's headings and cell texts into a banded layout for the page writer, with positions
 * in twips. ListTable names the columns by position and ListLayout gives each detail field the
 * same number as its field name, so both must be given the same headings. Widths and heights are
 * measured with the fonts from ControlFont, the ones used for painting, so measured and painted
 * text agree.
 */
#include "base/records/list_print_layout.h"

#include "base/records/page_writer.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace Report {

namespace {

const QString ListFace = QStringLiteral("DejaVu Sans");
constexpr double BodyPoints = 9;
constexpr double HeaderPoints = 12;
constexpr int SampleRows = 500;
// A cell's text padding on both sides, and slack for rounded advances, so
// that a text that only just fits keeps its last letter.
constexpr double CellRoom = 2 * 45 + 60;

Control TextControl(ControlKind kind, double left, double top, double width, double height)
{
    Control c = Placed(kind, left, top, width, height);
    c.family = ListFace;
    c.points = BodyPoints;
    c.elides = true;
    return c;
}

// Measures in twips, since ControlFont sets its pixel size in twips, then shrinks the columns if
// they overrun the page. Natural widths of 12000 and 6000 on a page of 9000 become 6000 and 3000.
// A total that fits is left as it is, not stretched.
std::vector<double> ColumnWidths(const QStringList& headings, const Table& rows, const QFont& headingFont,
                                 const QFont& bodyFont, double pageWidth)
{
    const QFontMetricsF heading(headingFont);
    const QFontMetricsF body(bodyFont);
    // Measuring only the first 500 rows bounds the cost on long lists; a longer text further down
    // is cut with an ellipsis because the cells elide.
    const int sample = std::min(rows.rowCount(), SampleRows);
    std::vector<double> widths(size_t(headings.size()), 0);
    double total = 0;
    for (int c = 0; c < headings.size(); ++c) {
        double width = heading.horizontalAdvance(headings[c]);
        for (int r = 0; r < sample; ++r)
            width = std::max(width, body.horizontalAdvance(rows.value(r, c).toString()));
        widths[size_t(c)] = std::ceil(width + CellRoom);
        total += widths[size_t(c)];
    }
    if (total > pageWidth && total > 0) {
        // Narrow every column in proportion, none below a few letters.
        const double minimum = std::min(pageWidth / std::max<qsizetype>(headings.size(), 1),
                                        heading.averageCharWidth() * 6);
        double used = 0;
        for (double& w : widths) {
            w = std::max(minimum, std::floor(w * pageWidth / total));
            used += w;
        }
        // Columns lifted to the minimum can push the sum over the page again. With 8500, 600 and
        // 600 on 9000 the sum is 9700, so this pass gives 7886, 556 and 556; rounding down keeps
        // the sum within the page.
        if (used > pageWidth) {
            for (double& w : widths)
                w = std::floor(w * pageWidth / used);
        }
    }
    return widths;
}

} // namespace

Table ListTable(const QStringList& headings, const std::vector<QStringList>& rows)
{
    Table table;
    for (int c = 0; c < headings.size(); ++c)
        table.columns << QString::number(c);
    table.rows.reserve(rows.size());
    for (const QStringList& row : rows) {
        QVariantList values;
        values.reserve(row.size());
        for (const QString& cell : row)
            values << cell;
        table.rows.push_back(std::move(values));
    }
    return table;
}

Layout ListLayout(const QStringList& headings, const Table& rows, const ListPrintSetup& setup, double pageWidth)
{
    Control bodyStyle = TextControl(ControlKind::Field, 0, 0, 0, 0);
    Control headingStyle = TextControl(ControlKind::Label, 0, 0, 0, 0);
    headingStyle.bold = true;
    const QFont bodyFont = ControlFont(bodyStyle);
    const QFont headingFont = ControlFont(headingStyle);
    const std::vector<double> widths = ColumnWidths(headings, rows, headingFont, bodyFont, pageWidth);

    const double line = std::ceil(QFontMetricsF(bodyFont).height());
    // With a line of 200, setting 1 adds 40 and makes rows of 270, setting 2 adds 100 and makes
    // rows of 330. The 30 covers the padding of 15 above and below that the page writer takes off.
    const double spacing = setup.printSetting >= 2 ? line / 2 : line / 5;
    const double rowHeight = std::ceil(line + spacing + 30);
    const double headingHeight = std::ceil(QFontMetricsF(headingFont).height() + spacing + 30);

    Layout layout;
    layout.name = QStringLiteral("List");
    layout.title = setup.pageHeader;
    layout.printableWidth = pageWidth;

    Band pageHeader{BandKind::PageHeader, 0, {}};
    if (!setup.pageHeader.isEmpty()) {
        Control header = TextControl(ControlKind::Label, 0, 0, pageWidth, 0);
        header.text = setup.pageHeader;
        header.points = HeaderPoints;
        header.italic = true;
        header.height = std::ceil(QFontMetricsF(ControlFont(header)).height() * 2);
        pageHeader.controls.push_back(header);
        pageHeader.height = header.height;
    }
    Band detail{BandKind::Detail, rowHeight, {}};
    double left = 0;
    for (int c = 0; c < headings.size(); ++c) {
        const double width = widths[size_t(c)];
        Control heading = headingStyle;
        heading.left = left;
        // Still the height of the header text alone, or 0 without one; the band grows by the
        // headings only after the loop, so they share one top.
        heading.top = pageHeader.height;
        heading.width = width;
        heading.height = headingHeight;
        heading.text = headings[c];
        pageHeader.controls.push_back(heading);
        Control cell = bodyStyle;
        cell.left = left;
        cell.width = width;
        cell.height = rowHeight;
        // Must match the column names that ListTable makes, or the field finds no column and
        // prints empty.
        cell.field = QString::number(c);
        detail.controls.push_back(cell);
        left += width;
    }
    pageHeader.height += headingHeight;
    // A rule under the headings, as wide as the columns.
    pageHeader.controls.push_back(Placed(ControlKind::Line, 0, pageHeader.height - 5, std::min(left, pageWidth), 0));

    Control footer = TextControl(ControlKind::Label, 0, 0, pageWidth, std::ceil(line * 2));
    footer.text = QStringLiteral("Page: \\p");
    footer.align = Align::Centre;
    footer.elides = false;

    layout.bands.push_back(pageHeader);
    layout.bands.push_back(detail);
    layout.bands.push_back(Band{BandKind::PageFooter, footer.height, {footer}});
    return layout;
}

} // namespace Report
