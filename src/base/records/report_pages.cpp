#include "base/records/report_pages.h"

namespace Report {

PageArea StandardPageArea()
{
    // A4 is 210 x 297 mm; 2 cm margins leave 170 x 257 mm.
    return PageArea{170.0 / 25.4 * 1440.0, 257.0 / 25.4 * 1440.0};
}

namespace {

int BandIndex(const Layout& layout, BandKind kind)
{
    for (size_t i = 0; i < layout.bands.size(); ++i) {
        if (layout.bands[i].kind == kind)
            return int(i);
    }
    return -1;
}

// The first row has no predecessor and so opens a group; any other row does so only if its text
// differs from the row just before.
bool StartsGroup(const Table& table, int groupColumn, int row)
{
    if (row == 0)
        return true;
    const QString previous = ValueText(table.value(row - 1, groupColumn), ValueFormat::Text);
    const QString current = ValueText(table.value(row, groupColumn), ValueFormat::Text);
    return previous.compare(current, Qt::CaseInsensitive) != 0;
}

} // namespace

std::vector<PlacedBand> BandSequence(const Layout& layout, const Table& table)
{
    std::vector<PlacedBand> sequence;
    auto add = [&](BandKind kind, int row) {
        const int band = BandIndex(layout, kind);
        // This tests the layout height, so a band of height 0 is dropped even if a height function
        // would make it grow.
        if (band >= 0 && layout.bands[size_t(band)].height > 0)
            sequence.push_back(PlacedBand{band, row, 0, 0});
    };
    add(BandKind::ReportHeader, -1);
    if (!layout.hasData) {
        add(BandKind::Detail, -1);
    } else {
        const bool grouped = !layout.groupField.isEmpty();
        const int groupColumn = grouped ? table.column(layout.groupField) : -1;
        const int rows = table.rowCount();
        for (int row = 0; row < rows; ++row) {
            if (grouped && StartsGroup(table, groupColumn, row)) {
                // The footer gets the last row of the group that ended. Groups A, A, B give header
                // 0, details 0 and 1, footer 1, header 2, detail 2, footer 2.
                if (row > 0)
                    add(BandKind::GroupFooter, row - 1);
                add(BandKind::GroupHeader, row);
            }
            add(BandKind::Detail, row);
        }
        if (grouped && rows > 0)
            add(BandKind::GroupFooter, rows - 1);
    }
    add(BandKind::ReportFooter, -1);
    return sequence;
}

namespace {

class Planner {
public:
    Planner(const Layout& layout, const PageArea& area, const BandHeight& heightOf, const BandBreak& breakAt)
        : m_layout(layout), m_area(area), m_heightOf(heightOf), m_breakAt(breakAt)
    {
        m_pageHeader = BandIndex(layout, BandKind::PageHeader);
        m_pageFooter = BandIndex(layout, BandKind::PageFooter);
        m_footerHeight = height(m_pageFooter, -1);
    }

    std::vector<Page> run(const std::vector<PlacedBand>& sequence)
    {
        m_pages.emplace_back();
        size_t i = 0;
        // The report header stands above the first page header.
        if (!sequence.empty() && kindOf(sequence[0]) == BandKind::ReportHeader)
            place(sequence[i++]);
        placePageHeader();
        for (; i < sequence.size(); ++i) {
            const PlacedBand& item = sequence[i];
            double needed = height(item.band, item.row);
            // A group heading never stands alone at the foot of a page.
            if (kindOf(item) == BandKind::GroupHeader && i + 1 < sequence.size())
                needed += height(sequence[i + 1].band, sequence[i + 1].row);
            if (m_y + needed > bottom() && m_bodyHolds)
                newPage();
            placeInParts(item);
            // A group heading keeps its first row on its page.
            m_bodyHolds = kindOf(item) != BandKind::GroupHeader;
        }
        closePage();
        return std::move(m_pages);
    }

private:
    BandKind kindOf(const PlacedBand& item) const { return m_layout.bands[size_t(item.band)].kind; }

    double height(int band, int row) const
    {
        if (band < 0)
            return 0;
        const Band& b = m_layout.bands[size_t(band)];
        return m_heightOf ? m_heightOf(b, row) : b.height;
    }

    double bottom() const { return m_area.height - m_footerHeight; }

    void place(const PlacedBand& item)
    {
        const double bandHeight = height(item.band, item.row);
        // Top and height are filled in here; those of the incoming item are ignored.
        m_pages.back().bands.push_back(PlacedBand{item.band, item.row, m_y, bandHeight});
        m_y += bandHeight;
    }

    void newPage()
    {
        closePage();
        m_pages.emplace_back();
        m_y = 0;
        placePageHeader();
    }

    // A band that does not fit on the rest of its page goes on over the next
    // pages, cut at the last line that fits on each.
    void placeInParts(const PlacedBand& item)
    {
        const double bandHeight = height(item.band, item.row);
        double done = 0;
        while (bandHeight - done > bottom() - m_y) {
            const double room = bottom() - m_y;
            // A page whose header leaves no room for a line takes the rest.
            if (room < 1)
                break;
            const Band& band = m_layout.bands[size_t(item.band)];
            double cut = m_breakAt ? m_breakAt(band, item.row, done, done + room) : done + room;
            if (cut <= done || cut > done + room)
                cut = done + room;
            m_pages.back().bands.push_back(PlacedBand{item.band, item.row, m_y, cut - done, done});
            done = cut;
            newPage();
        }
        m_pages.back().bands.push_back(PlacedBand{item.band, item.row, m_y, bandHeight - done, done});
        m_y += bandHeight - done;
    }

    void placePageHeader()
    {
        if (height(m_pageHeader, -1) > 0)
            place(PlacedBand{m_pageHeader, -1, 0, 0});
        // Reset even when no header is placed, since the page's body is empty either way.
        m_bodyHolds = false;
    }

    void closePage()
    {
        // Placed from the page's bottom rather than at m_y, so it stays at the foot of a
        // half-filled page.
        if (m_footerHeight > 0)
            m_pages.back().bands.push_back(PlacedBand{m_pageFooter, -1, bottom(), m_footerHeight});
    }

    const Layout& m_layout;
    PageArea m_area;
    const BandHeight& m_heightOf;
    const BandBreak& m_breakAt;
    int m_pageHeader = -1;
    int m_pageFooter = -1;
    double m_footerHeight = 0;
    double m_y = 0;
    // Whether the page's body holds a band that may stand alone (one but a
    // group heading): only then may the next band go to a new page.
    bool m_bodyHolds = false;
    std::vector<Page> m_pages;
};

} // namespace

std::vector<Page> PlanPages(const Layout& layout, const Table& table, const PageArea& area, const BandHeight& heightOf,
                            const BandBreak& breakAt)
{
    return Planner(layout, area, heightOf, breakAt).run(BandSequence(layout, table));
}

} // namespace Report
