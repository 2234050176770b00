#include "base/records/page_writer.h"

#include "base/app/product.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QIODevice>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Report {

namespace {

constexpr double TwipsPerInch = 1440;
constexpr double TwipsPerPoint = 20;
// Room between a cell's border and its text.
constexpr double TextPadding = 45;
constexpr double TextPaddingTop = 15;
constexpr double ThinLine = 10;
constexpr double CheckBoxSize = 180;
constexpr double CheckBoxGap = 30;

// A check box counts because its caption is drawn with the control's font.
bool HasText(const Control& control)
{
    return control.kind == ControlKind::Label || control.kind == ControlKind::Field
        || control.kind == ControlKind::CheckBox;
}

// What a control holds for a row, as printed.
class Values {
public:
    Values(const Layout& layout, const Table& table) : m_table(table)
    {
        // Field columns are looked up by name once here, not for each row. The lists run parallel
        // to the bands and controls, so other kinds get -1 to keep the indexes in step.
        m_columns.resize(layout.bands.size());
        for (size_t b = 0; b < layout.bands.size(); ++b) {
            for (const Control& control : layout.bands[b].controls)
                m_columns[b].push_back(control.kind == ControlKind::Field ? table.column(control.field) : -1);
        }
    }

    QString text(size_t band, size_t index, const Control& control, int row, int page) const
    {
        if (control.kind == ControlKind::Field)
            return ValueText(m_table.value(row, m_columns[band][index]), control.format);
        QString text = control.text;
        // Page 0 means the text is only being measured, and the placeholder stays; painted pages
        // count from 1.
        if (page > 0)
            text.replace(QStringLiteral("\\p"), QString::number(page));
        return text;
    }

private:
    const Table& m_table;
    std::vector<std::vector<int>> m_columns;
};

Qt::Alignment AlignmentOf(const Control& control)
{
    switch (control.align) {
    case Align::Centre: return Qt::AlignHCenter;
    case Align::Right: return Qt::AlignRight;
    case Align::Left: break;
    }
    return Qt::AlignLeft;
}

// Works by address, so band must be an element of layout.bands itself; a copy would give a
// meaningless index.
size_t BandIndexOf(const Layout& layout, const Band& band)
{
    return size_t(&band - layout.bands.data());
}

// Whether a line of text from top, height tall, belongs to the part of a band
// a page shows: the page that shows its middle. A band cut over pages thus
// draws each of its lines on one page only, so that a PDF's text (search,
// copy, a screen reader) holds it once, not once per page, clipped.
bool LineShown(const QRectF& seen, double top, double height)
{
    const double middle = top + height / 2;
    return middle >= seen.top() && middle < seen.bottom();
}

// A text broken into the lines it prints on at a width: at word ends, and
// within a word longer than the width, so that nothing is ever cut off.
// Measuring and painting use the same lines.
struct WrappedText {
    QString text;
    std::vector<std::pair<qsizetype, qsizetype>> lines; // start, length
    double lineHeight = 0;
    double ascent = 0;
};

WrappedText Wrap(const QFont& font, double width, const QString& value)
{
    WrappedText wrapped;
    wrapped.text = value;
    wrapped.text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    wrapped.text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    wrapped.text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const QFontMetricsF metrics(font);
    wrapped.lineHeight = metrics.height();
    wrapped.ascent = metrics.ascent();
    if (!wrapped.text.contains(QChar::LineSeparator) && metrics.horizontalAdvance(wrapped.text) <= width) {
        wrapped.lines.emplace_back(0, wrapped.text.size());
        return wrapped;
    }
    QTextLayout layout(wrapped.text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        wrapped.lines.emplace_back(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return wrapped;
}

// The room inside a control's cell that its text takes.
double TextWidth(const Control& c)
{
    return std::max(1.0, c.width - 2 * TextPadding);
}

// What MeasuredHeights and MeasuredBreaks share: the texts of the wrapping
// controls of each row, broken into lines.
class WrapMeasure {
public:
    WrapMeasure(const Layout& layout, const Table& table) : m_layout(layout), m_values(layout, table)
    {
        m_fonts.resize(layout.bands.size());
        for (size_t b = 0; b < layout.bands.size(); ++b) {
            for (const Control& control : layout.bands[b].controls) {
                m_fonts[b].push_back(control.wraps ? ControlFont(control) : QFont());
                m_any = m_any || control.wraps;
            }
        }
    }

    bool any() const { return m_any; }

    double height(const Band& band, int row) const
    {
        double grow = 0;
        forEachWrapped(band, row, [&](const Control& c, const WrappedText& wrapped) {
            const double needed = std::ceil(double(wrapped.lines.size()) * wrapped.lineHeight + 2 * TextPaddingTop);
            grow = std::max(grow, needed - c.height);
        });
        return band.height + grow;
    }

    // The last end of a line of the band's tallest text between from and to.
    double breakAt(const Band& band, int row, double from, double to) const
    {
        double best = to;
        size_t mostLines = 0;
        forEachWrapped(band, row, [&](const Control& c, const WrappedText& wrapped) {
            if (wrapped.lines.size() <= mostLines)
                return;
            mostLines = wrapped.lines.size();
            const double first = c.top + TextPaddingTop;
            const double lines = std::floor((to - first) / wrapped.lineHeight);
            const double end = first + lines * wrapped.lineHeight;
            best = end > from ? end : to;
        });
        return best;
    }

private:
    // Calls f(control, its wrapped text) for every wrapping control of the
    // band whose text in this row is not empty, in the band's order.
    template <class F>
    void forEachWrapped(const Band& band, int row, F f) const
    {
        const size_t b = BandIndexOf(m_layout, band);
        for (size_t i = 0; i < band.controls.size(); ++i) {
            const Control& c = band.controls[i];
            if (!c.wraps)
                continue;
            const QString text = m_values.text(b, i, c, row, 0);
            if (!text.isEmpty())
                f(c, Wrap(m_fonts[b][i], TextWidth(c), text));
        }
    }

    const Layout& m_layout;
    Values m_values;
    std::vector<std::vector<QFont>> m_fonts;
    bool m_any = false;
};

class BandPainter {
public:
    BandPainter(QPainter& painter, const Layout& layout, const Table& table)
        : m_painter(painter), m_layout(layout), m_values(layout, table)
    {
        // Built once per control instead of for each row; controls without text get a default font
        // so that the indexes still match.
        m_fonts.resize(layout.bands.size());
        for (size_t b = 0; b < layout.bands.size(); ++b) {
            for (const Control& control : layout.bands[b].controls)
                m_fonts[b].push_back(HasText(control) ? ControlFont(control) : QFont());
        }
    }

    // Paints the band, or the part of it the page shows: the band stands
    // at placed.top - placed.offset, and only placed.height of it is seen.
    void paint(const PlacedBand& placed, double fullHeight, int page)
    {
        const Band& band = m_layout.bands[size_t(placed.band)];
        // A band that grew for a wrapped text makes all its cells as tall.
        const double grow = std::max(0.0, fullHeight - band.height);
        const double top = placed.top - placed.offset;
        const bool part = placed.offset > 0 || placed.height < fullHeight;
        const QRectF seen = part ? QRectF(-1e6, placed.top, 2e6, placed.height) : QRectF(-1e6, -1e6, 2e6, 2e6);
        m_painter.save();
        if (part)
            m_painter.setClipRect(seen);
        for (size_t i = 0; i < band.controls.size(); ++i)
            paintControl(size_t(placed.band), i, band.controls[i], top, seen, grow, placed.row, page);
        m_painter.restore();
    }

private:
    void paintControl(size_t band, size_t index, const Control& c, double top, const QRectF& seen, double grow, int row,
                      int page)
    {
        const QRectF box(c.left, top + c.top, c.width, c.height + grow);
        switch (c.kind) {
        case ControlKind::Line:
            m_painter.setPen(QPen(c.colour, ThinLine));
            m_painter.drawLine(QPointF(c.left, top + c.top), QPointF(c.left + c.width, top + c.top + c.height));
            return;
        case ControlKind::Frame: frame(box.intersected(seen)); return;
        case ControlKind::Square:
            m_painter.fillRect(box, c.background.isValid() ? c.background : QColor(192, 192, 192));
            return;
        case ControlKind::CheckBox: {
            const QRectF tick(c.left + CheckBoxGap, box.center().y() - CheckBoxSize / 2, CheckBoxSize, CheckBoxSize);
            frame(tick);
            // The caption keeps the text's room from the right edge, where
            // a frame's line may run.
            const QRectF caption = box.adjusted(CheckBoxGap * 2 + CheckBoxSize, 0, -TextPadding, 0);
            drawText(band, index, c, caption, c.text, seen);
            return;
        }
        case ControlKind::Label:
        case ControlKind::Field: break;
        }
        if (c.background.isValid())
            m_painter.fillRect(box, c.background);
        const QString text = m_values.text(band, index, c, row, page);
        const QRectF area = box.adjusted(TextPadding, TextPaddingTop, -TextPadding, -TextPaddingTop);
        if (!text.isEmpty() && c.wraps)
            drawWrapped(band, index, c, area, text, grow > 0, seen);
        else if (!text.isEmpty())
            drawText(band, index, c, area, text, seen);
        // A cell cut at the page's edge is closed there: each page shows a
        // whole box.
        if (c.borders)
            frame(box.intersected(seen));
    }

    void drawWrapped(size_t band, size_t index, const Control& c, const QRectF& area, const QString& text, bool grew,
                     const QRectF& seen)
    {
        const QFont& font = m_fonts[band][index];
        const WrappedText wrapped = Wrap(font, TextWidth(c), text);
        m_painter.setFont(font);
        m_painter.setPen(c.colour);
        const QFontMetricsF metrics(font);
        const double height = double(wrapped.lines.size()) * wrapped.lineHeight;
        // One line in a cell of its own height stands in its middle; the
        // lines of a grown cell start at its top, where its row begins.
        double y = (grew || wrapped.lines.size() > 1) ? area.top() : area.center().y() - height / 2;
        for (const auto& [start, length] : wrapped.lines) {
            if (!LineShown(seen, y, wrapped.lineHeight)) {
                y += wrapped.lineHeight;
                continue;
            }
            const QString line = wrapped.text.mid(start, length).trimmed();
            double x = area.left();
            if (c.align != Align::Left) {
                const double room = area.width() - metrics.horizontalAdvance(line);
                x += c.align == Align::Centre ? room / 2 : room;
            }
            m_painter.drawText(QPointF(x, y + wrapped.ascent), line);
            y += wrapped.lineHeight;
        }
    }

    void drawText(size_t band, size_t index, const Control& c, const QRectF& area, QString text, const QRectF& seen)
    {
        // One line, in the middle of its area.
        if (!LineShown(seen, area.top(), area.height()))
            return;
        const QFont& font = m_fonts[band][index];
        m_painter.setFont(font);
        m_painter.setPen(c.colour);
        const int flags = int(AlignmentOf(c)) | Qt::AlignVCenter | Qt::TextSingleLine;
        if (c.elides)
            text = QFontMetricsF(font).elidedText(text, Qt::ElideRight, area.width());
        m_painter.drawText(area, flags, text);
    }

    void frame(const QRectF& box)
    {
        m_painter.setPen(QPen(QColor(0, 0, 0), ThinLine));
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRect(box);
    }

    QPainter& m_painter;
    const Layout& m_layout;
    Values m_values;
    std::vector<std::vector<QFont>> m_fonts;
};

} // namespace

QPageLayout StandardPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                       QPageLayout::Millimeter);
}

PageArea AreaOf(const QPagedPaintDevice& device)
{
    // A printable width of 480 points gives 9600 twips.
    const QRectF points = device.pageLayout().paintRect(QPageLayout::Point);
    return PageArea{points.width() * TwipsPerPoint, points.height() * TwipsPerPoint};
}

QFont ControlFont(const Control& control)
{
    QFont font;
    // Faces the computer may lack fall back to a metric-compatible one.
    font.setFamilies({control.family.isEmpty() ? StandardFace : control.family, QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans")});
    // The size is set in pixels because one painter unit is one twip here: 9 points become 180. Qt
    // rejects a pixel size of 0 or less, hence the lower bound of 1.
    font.setPixelSize(std::max(1, int(std::lround(control.points * TwipsPerPoint))));
    font.setBold(control.bold);
    font.setItalic(control.italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    // A letter spacing, too small to see, keeps Qt from joining letters into
    // ligatures ("fi"), so that the text of a PDF reads and searches as
    // written. Scripts that must join their letters still do.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.05);
    return font;
}

BandHeight MeasuredHeights(const Layout& layout, const Table& table)
{
    // Only bands with a wrapping field can grow; the others keep their height.
    auto measure = std::make_shared<WrapMeasure>(layout, table);
    if (!measure->any())
        return {};
    return [measure](const Band& band, int row) { return measure->height(band, row); };
}

BandBreak MeasuredBreaks(const Layout& layout, const Table& table)
{
    auto measure = std::make_shared<WrapMeasure>(layout, table);
    if (!measure->any())
        return {};
    return
        [measure](const Band& band, int row, double from, double to) { return measure->breakAt(band, row, from, to); };
}

int PaintReport(QPagedPaintDevice& device, const Layout& layout, const Table& table)
{
    const BandHeight heights = MeasuredHeights(layout, table);
    const std::vector<Page> pages = PlanPages(layout, table, AreaOf(device), heights, MeasuredBreaks(layout, table));
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    BandPainter bands(painter, layout, table);
    const double scaleX = device.logicalDpiX() / TwipsPerInch;
    const double scaleY = device.logicalDpiY() / TwipsPerInch;
    for (size_t p = 0; p < pages.size(); ++p) {
        if (p > 0 && !device.newPage()) {
            painter.end();
            return 0;
        }
        painter.save();
        painter.scale(scaleX, scaleY);
        for (const PlacedBand& placed : pages[p].bands) {
            const Band& band = layout.bands[size_t(placed.band)];
            const double full = heights && placed.row >= 0 ? heights(band, placed.row) : placed.height + placed.offset;
            bands.paint(placed, std::max(full, placed.height + placed.offset), int(p) + 1);
        }
        painter.restore();
    }
    return painter.end() ? int(pages.size()) : 0;
}

bool WritePdf(QIODevice& out, const Layout& layout, const Table& table, QString* error)
{
    QByteArray bytes;
    {
        // The PDF is built in memory, so a failed painting leaves out untouched. The inner scope
        // ends the writer before its buffer, and both before bytes is used.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // At 1440 dots an inch one dot is one twip, so the scale in PaintReport is 1.
        writer.setResolution(int(TwipsPerInch));
        writer.setPageLayout(StandardPageLayout());
        writer.setTitle(layout.title);
        writer.setCreator(AppTitle());
        if (PaintReport(writer, layout, table) == 0) {
            if (error)
                *error = QStringLiteral("The PDF pages could not be painted");
            return false;
        }
    }
    if (out.write(bytes) != bytes.size()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

} // namespace Report
