#include "base/records/report_layout.h"

namespace Report {

// The pointer leads into the bands vector, so it holds only while the layout lives and its bands
// are not added to or removed. Of two bands of one kind, the first is found.
const Band* Layout::band(BandKind kind) const
{
    for (const Band& b : bands) {
        if (b.kind == kind)
            return &b;
    }
    return nullptr;
}

// Everything not set here keeps the default of Control: black, 10 points, no background, no
// borders, left aligned. The helpers below change only what differs.
Control Placed(ControlKind kind, double left, double top, double width, double height)
{
    Control c;
    c.kind = kind;
    c.left = left;
    c.top = top;
    c.width = width;
    c.height = height;
    return c;
}

namespace {

const QColor Silver(192, 192, 192);
const QColor LightGrey(224, 224, 224);
const QColor DarkRed(192, 0, 0);
// The blank form's texts name this face; the list reports leave the family empty and so get the
// standard one.
const QString FormFace = QStringLiteral("MS Sans Serif");

Control Label(const QString& text, double left, double top, double width, double height)
{
    Control c = Placed(ControlKind::Label, left, top, width, height);
    c.text = text;
    return c;
}

// A field of a list row: solid borders; a value longer than its box wraps
// and makes its row taller, so nothing is cut.
Control Field(const QString& field, double left, double top, double width, double height)
{
    Control c = Placed(ControlKind::Field, left, top, width, height);
    c.field = field;
    c.borders = true;
    c.wraps = true;
    return c;
}

// Takes two end points, but a Control holds a start and an extent, so the differences are stored:
// (2409, 142) to (2409, 3118) becomes width 0 and height 2976.
Control Line(double x1, double y1, double x2, double y2, const QColor& colour = QColor(0, 0, 0))
{
    Control c = Placed(ControlKind::Line, x1, y1, x2 - x1, y2 - y1);
    c.colour = colour;
    return c;
}

Control Frame(double left, double top, double width, double height)
{
    return Placed(ControlKind::Frame, left, top, width, height);
}

Control Square(double left, double top, double width, double height)
{
    Control c = Placed(ControlKind::Square, left, top, width, height);
    c.background = Silver;
    return c;
}

// Starts as a label to get its caption set, then changes kind; the kind must be set after that
// call.
Control CheckBox(const QString& caption, double left, double top, double width, double height)
{
    Control c = Label(caption, left, top, width, height);
    c.kind = ControlKind::CheckBox;
    return c;
}

// A list heading: silver, solid borders, bold, centred.
Control Heading(const QString& text, double left, double width)
{
    // Top 0 and height 283 match the fields of the list rows, so a heading and its column line up
    // once they share left and width.
    Control c = Label(text, left, 0, width, 283);
    c.background = Silver;
    c.borders = true;
    c.bold = true;
    c.align = Align::Centre;
    return c;
}

// A list report: its big title in the report header.
Layout ListReport(const QString& name, const QString& title, double printableWidth)
{
    // Returns a layout holding only the report header; the caller must add the other bands. The
    // title serves both as the printed text and as the layout's title. The text ends at 213 + 637
    // = 850, which leaves 155 twips of the band's 1005 below it.
    Layout layout;
    layout.name = name;
    layout.title = title;
    layout.printableWidth = printableWidth;
    Control c = Label(title, 1984, 213, 4748, 637);
    c.points = 20.5;
    c.bold = true;
    c.align = Align::Centre;
    layout.bands.push_back(Band{BandKind::ReportHeader, 1005, {c}});
    return layout;
}

// A bold, centred text of the blank form.
Control FormLabel(const QString& text, double left, double top, double width, double height, double points)
{
    // Sets no background or borders; callers that want a shaded or boxed text add them to the
    // result.
    Control c = Label(text, left, top, width, height);
    c.family = FormFace;
    c.points = points;
    c.bold = true;
    c.align = Align::Centre;
    return c;
}

Control FormCheckBox(const QString& caption, double left, double top, double width)
{
    // The height of 425 is that of the "Language" line, where these boxes stand.
    Control c = CheckBox(caption, left, top, width, 425);
    c.family = FormFace;
    c.points = 12;
    c.bold = true;
    return c;
}

} // namespace

// The columns touch: 142 + 3260 = 3402, and 3402 + 2267 = 5669. Headings and fields repeat the
// same left and width, so a column must be changed in both bands, along with the left of those
// after it.
Layout Report1()
{
    Layout layout = ListReport(QStringLiteral("Report1"), QStringLiteral("Clients List"), 9060);
    layout.bands.push_back(
        Band{BandKind::PageHeader,
             315,
             {Heading(QStringLiteral("Client Name"), 142, 3260), Heading(QStringLiteral("Phone"), 3402, 2267),
              Heading(QStringLiteral("Group"), 5669, 2268)}});
    layout.bands.push_back(
        Band{BandKind::Detail,
             285,
             {Field(QStringLiteral("Pname"), 142, 0, 3260, 283), Field(QStringLiteral("Ptel"), 3402, 0, 2267, 283),
              Field(QStringLiteral("PGroup"), 5669, 0, 2268, 283)}});
    // Empty but not of height 0: page planning keeps these 360 twips free at the foot of each
    // page, and so fewer rows fit.
    layout.bands.push_back(Band{BandKind::PageFooter, 360, {}});
    layout.bands.push_back(Band{BandKind::ReportFooter, 360, {}});
    return layout;
}

Layout Report2()
{
    Layout layout = ListReport(QStringLiteral("Report2"), QStringLiteral("Clients List"), 9060);
    // Only neighbouring rows are compared, so the rows must come sorted by this column. Groups in
    // the order A, B, A would print three group headings.
    layout.groupField = QStringLiteral("PGroup");
    layout.bands.push_back(
        Band{BandKind::PageHeader,
             285,
             {Heading(QStringLiteral("Client Name"), 567, 3260), Heading(QStringLiteral("Phone"), 3827, 2267)}});
    // The heading starts at 71 and the rows at 567, so the rows stand indented under their group.
    layout.bands.push_back(Band{BandKind::GroupHeader, 300, {Field(QStringLiteral("PGroup"), 71, 0, 2268, 283)}});
    layout.bands.push_back(
        Band{BandKind::Detail,
             315,
             {Field(QStringLiteral("Pname"), 567, 0, 3260, 283), Field(QStringLiteral("Ptel"), 3827, 0, 2267, 283)}});
    // Height 0 at top 71 puts the line about halfway down the band of 135, with space above and
    // below it.
    Control groupLine = Line(142, 71, 8575, 71, DarkRed);
    layout.bands.push_back(Band{BandKind::GroupFooter, 135, {groupLine}});
    layout.bands.push_back(Band{BandKind::PageFooter, 0, {}});
    layout.bands.push_back(Band{BandKind::ReportFooter, 0, {}});
    return layout;
}

Layout Report3()
{
    Layout layout = ListReport(QStringLiteral("Report3"), QStringLiteral("OutBox List"), 9630);
    layout.bands.push_back(
        Band{BandKind::PageHeader,
             315,
             {Heading(QStringLiteral("Contact"), 0, 2268), Heading(QStringLiteral("Mobile"), 2268, 1701),
              Heading(QStringLiteral("Send Date"), 3969, 1700), Heading(QStringLiteral("Message"), 5669, 3756)}});
    Control sendDate = Field(QStringLiteral("StartDate"), 3969, 0, 1700, 283);
    sendDate.format = ValueFormat::Date;
    // A long message wraps and makes its row taller rather than being cut;
    // a row taller than a page goes on over the next.
    Control message = Field(QStringLiteral("OutMsg"), 5669, 0, 3756, 283);
    layout.bands.push_back(Band{BandKind::Detail,
                                285,
                                {Field(QStringLiteral("OutName"), 0, 0, 2268, 283),
                                 Field(QStringLiteral("OutTel"), 2268, 0, 1701, 283), sendDate, message}});
    layout.bands.push_back(Band{BandKind::PageFooter, 225, {}});
    layout.bands.push_back(Band{BandKind::ReportFooter, 285, {}});
    return layout;
}

Layout FillForm(const QString& productName)
{
    Layout layout;
    layout.name = QStringLiteral("FillForm");
    layout.title = QStringLiteral("Client Data");
    layout.printableWidth = 9105;
    layout.hasData = false;

    // Report header: the title and the "Code" box.
    Band header{BandKind::ReportHeader, 975, {}};
    Control title = FormLabel(QStringLiteral("Client Data"), 2835, 283, 3685, 567, 24);
    title.background = LightGrey;
    title.borders = true;
    header.controls.push_back(title);
    header.controls.push_back(Frame(6661, 283, 1701, 284));
    header.controls.push_back(Line(7512, 283, 7512, 567));
    header.controls.push_back(FormLabel(QStringLiteral("Code"), 7512, 283, 850, 284, 10));
    header.controls.push_back(Square(6661, 283, 142, 284));
    layout.bands.push_back(header);

    layout.bands.push_back(Band{BandKind::PageHeader, 0, {}});

    Band detail{BandKind::Detail, 10530, {}};
    struct FormLine {
        const char* label;
        double top;
        double height;
        double labelWidth;
    };
    const FormLine lines[] = {
        {"Name", 142, 425, 1701},    {"Mobile No", 567, 425, 1701},    {"Address", 992, 425, 1701},
        {"E-mail", 1417, 426, 1701}, {"Mobile Type", 1843, 425, 1984}, {"Language", 2268, 425, 1701},
        {"Group", 2693, 425, 1701},
    };
    for (const FormLine& line : lines) {
        detail.controls.push_back(Frame(567, line.top, 8220, line.height));
        detail.controls.push_back(
            FormLabel(QString::fromLatin1(line.label), 567, line.top, line.labelWidth, line.height, 13.5));
    }
    detail.controls.push_back(Line(2409, 142, 2409, 3118));
    // The "Mobile No" line: the PW-ID box.
    detail.controls.push_back(Line(5953, 567, 5953, 992));
    Control pwId = FormLabel(QStringLiteral("PW-ID"), 4677, 567, 1276, 425, 14.5);
    pwId.family = QStringLiteral("Arabic Transparent");
    detail.controls.push_back(pwId);
    detail.controls.push_back(Square(4535, 567, 142, 425));
    // The "Language" line: languages and the picture-message choice.
    detail.controls.push_back(Line(2268, 2268, 2268, 2693));
    detail.controls.push_back(FormCheckBox(QStringLiteral("English"), 2551, 2268, 1559));
    detail.controls.push_back(FormCheckBox(QStringLiteral("Other"), 3969, 2268, 992));
    detail.controls.push_back(Line(4961, 2268, 4961, 2693));
    detail.controls.push_back(FormLabel(QStringLiteral(" Picture Message"), 4961, 2268, 2267, 425, 12));
    detail.controls.push_back(FormCheckBox(QStringLiteral("Yes"), 7228, 2268, 851));
    // "No" starts a little left of its design place (8220), in the room
    // after "Yes", so that its caption keeps clear of the line's right edge.
    detail.controls.push_back(FormCheckBox(QStringLiteral("No"), 8100, 2268, 687));
    // The "Group" line's marker.
    detail.controls.push_back(Square(567, 2693, 142, 425));
    // "Other Data" and its table.
    Control otherData = FormLabel(QStringLiteral("Other Data"), 567, 3260, 1701, 425, 13.5);
    otherData.background = LightGrey;
    otherData.borders = true;
    detail.controls.push_back(otherData);
    struct Column {
        const char* heading;
        double left;
        double width;
    };
    const Column columns[] = {{"I", 567, 850}, {"Data", 1417, 3118}, {"Value", 4535, 1985}, {"Remark", 6520, 2267}};
    for (const Column& column : columns) {
        Control cell = FormLabel(QString::fromLatin1(column.heading), column.left, 3969, column.width, 425, 12);
        cell.background = LightGrey;
        cell.borders = true;
        detail.controls.push_back(cell);
    }
    const double rowTops[] = {4394, 4819, 5244, 5669, 6094, 6520, 6945, 7370, 7795, 8220, 8646, 9071, 9496};
    for (double top : rowTops) {
        const double height = (top == 6094 || top == 8220) ? 426 : 425;
        for (const Column& column : columns)
            detail.controls.push_back(Frame(column.left, top, column.width, height));
    }
    Control note = FormLabel(QStringLiteral("Not Fill By Agent"), 5669, 10205, 2551, 283, 10);
    detail.controls.push_back(note);
    detail.controls.push_back(Square(8362, 10205, 142, 283));
    layout.bands.push_back(detail);

    Band pageFooter{BandKind::PageFooter, 600, {}};
    pageFooter.controls.push_back(Line(567, 0, 9071, 0));
    pageFooter.controls.push_back(Frame(567, 142, 3402, 425));
    pageFooter.controls.push_back(Line(1701, 142, 1701, 567));
    pageFooter.controls.push_back(FormLabel(QStringLiteral("Date"), 567, 142, 1134, 425, 12));
    pageFooter.controls.push_back(FormLabel(productName, 5811, 142, 2976, 425, 12));
    layout.bands.push_back(pageFooter);

    Band reportFooter{BandKind::ReportFooter, 750, {}};
    reportFooter.controls.push_back(Frame(567, 142, 8220, 425));
    reportFooter.controls.push_back(Line(3260, 142, 3260, 567));
    reportFooter.controls.push_back(FormLabel(QStringLiteral("This Data Is Fill By"), 567, 142, 2835, 425, 12));
    layout.bands.push_back(reportFooter);
    return layout;
}

} // namespace Report
