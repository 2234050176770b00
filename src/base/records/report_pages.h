#pragma once

#include "base/records/report_data.h"
#include "base/records/report_layout.h"

#include <functional>
#include <vector>

namespace Report {

// The printable area of a page, in twips.
struct PageArea {
    double width = 0;
    double height = 0;
};

// A4 portrait with 2 cm margins: 9638 x 14570 twips.
PageArea StandardPageArea();

// One band printed on a page: which band of the layout, for which row (-1
// for the bands that belong to no row), where and how tall. A band taller
// than a page is printed in parts: offset is how much of its top the pages
// before printed, height the part this page shows.
struct PlacedBand {
    int band = -1;
    int row = -1;
    double top = 0;
    double height = 0;
    double offset = 0;
};

struct Page {
    std::vector<PlacedBand> bands;
};

// The bands of the report in print order, without the page header and the
// page footer (which belong to the pages): the report header, then per row
// a group header where a new group starts, the detail, a group footer where
// a group ends, and last the report footer. Bands of height 0 are left out;
// top and height are not set.
std::vector<PlacedBand> BandSequence(const Layout& layout, const Table& table);

// The height a band takes for a row (a band whose text wraps grows).
using BandHeight = std::function<double(const Band& band, int row)>;
// Where a band taller than a page may be cut, between from and to (offsets
// from its top): the last line end of its text there, or to when none.
using BandBreak = std::function<double(const Band& band, int row, double from, double to)>;

// Lays the bands out on pages, in print order: the report header at the top
// of the first page, the page header on every page below it, the group
// headers, details and group footers of the rows, the report footer after
// the last row, and the page footer at the bottom of every page. A band
// that does not fit above the page footer starts the next page; one taller
// than a whole page goes on from page to page, cut where breakAt says, each
// page with its page header. A group header goes to the next page with its
// first row. Without heightOf every band takes its layout height.
std::vector<Page> PlanPages(const Layout& layout, const Table& table, const PageArea& area,
                            const BandHeight& heightOf = {}, const BandBreak& breakAt = {});

} // namespace Report
