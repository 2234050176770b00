#pragma once

#include <QColor>
#include <QString>

#include <vector>

// A banded report layout: bands printed in order (the report header once at
// the start, the page header at the top of every page, a group header at the
// start of each group, the detail once per row, a group footer at the end of
// each group, the page footer at the bottom of every page, the report footer
// once at the end), each with a height and controls placed inside it. Every
// length is in twips (1440 to the inch). A band of height 0 takes no room.
namespace Report {

enum class BandKind { ReportHeader, PageHeader, GroupHeader, Detail, GroupFooter, PageFooter, ReportFooter };

enum class ControlKind {
    Label,    // a fixed text; "\p" in it prints the page number
    Field,    // the value of one column of the current row
    Line,     // from (left, top) to (left + width, top + height)
    Frame,    // a transparent rectangle with a thin solid border
    Square,   // a small rectangle filled with silver
    CheckBox, // an empty box with its caption, unticked
};

enum class Align { Left, Centre, Right };

// How a field's value becomes text: as stored, or a stored ISO date (and
// time) shown in the computer's short form.
enum class ValueFormat { Text, Date, DateTime };

struct Control {
    ControlKind kind = ControlKind::Label;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    QString text;  // Label and CheckBox caption
    QString field; // Field: the column shown
    ValueFormat format = ValueFormat::Text;
    QColor background;      // invalid: transparent
    QColor colour{0, 0, 0}; // text or line colour
    bool borders = false;   // a thin solid line on all four sides
    double points = 10;
    bool bold = false;
    bool italic = false;
    QString family; // empty: the report's standard face
    Align align = Align::Left;
    bool wraps = false;  // a long value wraps and grows its band
    bool elides = false; // a long value is cut with an ellipsis
};

struct Band {
    BandKind kind = BandKind::Detail;
    double height = 0;
    std::vector<Control> controls;
};

struct Layout {
    QString name;              // "Report1"
    QString title;             // "Clients List": the PDF's title, the workbook's sheet
    double printableWidth = 0; // the width the layout was drawn for
    // Group headers and footers start a new group whenever this column's
    // value (letter case ignored) differs from the row before.
    QString groupField;
    // A layout without data prints its detail band once.
    bool hasData = true;
    std::vector<Band> bands;

    // The band of this kind, or nullptr.
    const Band* band(BandKind kind) const;
};

// A control of this kind at its place in its band, with the standard look.
Control Placed(ControlKind kind, double left, double top, double width, double height);

// The text font of a report that names none: Arial, 10 points.
inline const QString StandardFace = QStringLiteral("Arial");

// The four layouts. FillForm's page footer carries the product name.
Layout Report1();
Layout Report2();
Layout Report3();
Layout FillForm(const QString& productName);

} // namespace Report
