#include "base/records/list_print_layout.h"

#include "base/records/page_writer.h"

#include <QFontMetricsF>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace Report {

namespace {

const QString ListFace = QStringLiteral("DejaVu Sans");
constexpr double BodyPoints = 9;
constexpr double HeaderPoints = 12;
// A cell's text padding on both sides, and slack for rounded advances, so
// that a text that only just fits keeps its last letter.
constexpr double CellRoom = 2 * 45 + 60;
// A column whose text wraps is never narrower than this many letters (or
// its heading).
constexpr double WrapLetters = 12;

Control TextControl(ControlKind kind, double left, double top, double width, double height)
{
    Control c = Placed(kind, left, top, width, height);
    c.family = ListFace;
    c.points = BodyPoints;
    c.wraps = true;
    return c;
}

// The width of a text's longest line.
double LongestLine(const QFontMetricsF& metrics, const QString& text)
{
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return metrics.horizontalAdvance(text);
    double widest = 0;
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// Each column as wide as its widest text (heading or any row). When they do
// not all fit, the narrow columns (names, phones, dates, numbers) keep the
// width they need, narrowest first, while the widest ones share what is
// left and wrap their text onto more lines; only when even the narrow ones
// cannot fit do all columns share the page and wrap.
std::vector<double> ColumnWidths(const QStringList& headings, const Table& rows, const QFont& headingFont,
                                 const QFont& bodyFont, double pageWidth)
{
    const QFontMetricsF heading(headingFont);
    const QFontMetricsF body(bodyFont);
    const size_t count = size_t(headings.size());
    std::vector<double> natural(count, 0);
    std::vector<double> least(count, 0);
    double total = 0;
    for (size_t c = 0; c < count; ++c) {
        const double headingWidth = heading.horizontalAdvance(headings[int(c)]);
        double width = headingWidth;
        for (int r = 0; r < rows.rowCount(); ++r)
            width = std::max(width, LongestLine(body, rows.value(r, int(c)).toString()));
        natural[c] = std::ceil(width + CellRoom);
        least[c] = std::min(natural[c],
                            std::ceil(std::max(headingWidth, body.averageCharWidth() * WrapLetters) + CellRoom));
        total += natural[c];
    }
    if (total <= pageWidth || count == 0)
        return natural;

    std::vector<size_t> order(count);
    for (size_t c = 0; c < count; ++c)
        order[c] = c;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return natural[a] < natural[b]; });
    std::vector<double> widths = natural;
    double fixed = 0;
    size_t firstWrapping = 0;
    for (; firstWrapping < count; ++firstWrapping) {
        const size_t c = order[firstWrapping];
        double rest = 0;
        for (size_t k = firstWrapping + 1; k < count; ++k)
            rest += least[order[k]];
        if (fixed + natural[c] + rest > pageWidth)
            break;
        fixed += natural[c];
    }
    // The columns left share the rest in proportion to their texts, each
    // at least its least width (all shrink alike when even that is more).
    double room = pageWidth - fixed;
    double wanted = 0;
    double leastSum = 0;
    for (size_t k = firstWrapping; k < count; ++k) {
        wanted += natural[order[k]];
        leastSum += least[order[k]];
    }
    for (size_t k = firstWrapping; k < count; ++k) {
        const size_t c = order[k];
        if (leastSum >= room)
            widths[c] = std::floor(least[c] * room / leastSum);
        else
            widths[c] = std::floor(least[c] + (natural[c] - least[c]) * (room - leastSum) / (wanted - leastSum));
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
        heading.top = pageHeader.height;
        heading.width = width;
        heading.height = headingHeight;
        heading.text = headings[c];
        pageHeader.controls.push_back(heading);
        Control cell = bodyStyle;
        cell.left = left;
        cell.width = width;
        cell.height = rowHeight;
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
    footer.wraps = false;

    layout.bands.push_back(pageHeader);
    layout.bands.push_back(detail);
    layout.bands.push_back(Band{BandKind::PageFooter, footer.height, {footer}});
    return layout;
}

} // namespace Report
