/*
 * Plans a report into pages, measures the bands that may grow and paints the placed bands onto a
 * paged device. PaintReport passes the heights from MeasuredHeights to PlanPages, then walks the
 * pages with a BandPainter; WritePdf runs the same path into a memory buffer. Everything is laid
 * out in twips, and the painter is scaled from twips to device dots on each page. Measuring and
 * painting share ControlFont and Values, so both work on the same fonts and texts.
 */
#include "base/records/page_writer.h"

#include "base/app/product.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QIODevice>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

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
// Measured wrapping uses a slightly narrower line than the one painted, so
// that a text measured to fit never needs one more line on the page.
constexpr double MeasureSlack = 30;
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

    void paint(const PlacedBand& placed, int page)
    {
        const Band& band = m_layout.bands[size_t(placed.band)];
        // A band that grew for a wrapped text makes all its cells as tall.
        const double grow = std::max(0.0, placed.height - band.height);
        for (size_t i = 0; i < band.controls.size(); ++i)
            paintControl(size_t(placed.band), i, band.controls[i], placed, grow, page);
    }

private:
    void paintControl(size_t band, size_t index, const Control& c, const PlacedBand& placed, double grow, int page)
    {
        const QRectF box(c.left, placed.top + c.top, c.width, c.height + grow);
        switch (c.kind) {
        case ControlKind::Line:
            m_painter.setPen(QPen(c.colour, ThinLine));
            m_painter.drawLine(QPointF(c.left, placed.top + c.top),
                               QPointF(c.left + c.width, placed.top + c.top + c.height));
            return;
        case ControlKind::Frame: frame(box); return;
        case ControlKind::Square:
            m_painter.fillRect(box, c.background.isValid() ? c.background : QColor(192, 192, 192));
            return;
        case ControlKind::CheckBox: {
            // The box is centred in the height, and the caption starts 30 + 180 + 30 = 240 twips
            // from the control's left edge.
            const QRectF tick(c.left + CheckBoxGap, box.center().y() - CheckBoxSize / 2, CheckBoxSize, CheckBoxSize);
            frame(tick);
            const QRectF caption = box.adjusted(CheckBoxGap * 2 + CheckBoxSize, 0, 0, 0);
            drawText(band, index, c, caption, c.text);
            return;
        }
        case ControlKind::Label:
        case ControlKind::Field: break;
        }
        // Fill, text and border come in this order, so that the fill covers neither the text nor
        // the frame.
        if (c.background.isValid())
            m_painter.fillRect(box, c.background);
        const QString text = m_values.text(band, index, c, placed.row, page);
        if (!text.isEmpty())
            drawText(band, index, c, box.adjusted(TextPadding, TextPaddingTop, -TextPadding, -TextPaddingTop), text);
        if (c.borders)
            frame(box);
    }

    void drawText(size_t band, size_t index, const Control& c, const QRectF& area, QString text)
    {
        const QFont& font = m_fonts[band][index];
        m_painter.setFont(font);
        m_painter.setPen(c.colour);
        int flags = int(AlignmentOf(c)) | Qt::AlignVCenter;
        if (c.wraps) {
            flags |= Qt::TextWordWrap;
        } else {
            // Only single-line text is elided; a wrapping control spreads its text over several
            // lines instead, in a band measured for it.
            flags |= Qt::TextSingleLine;
            if (c.elides)
                text = QFontMetricsF(font).elidedText(text, Qt::ElideRight, area.width());
        }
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
    auto values = std::make_shared<Values>(layout, table);
    // Held by shared pointers because the returned callable outlives this function, and its copies
    // can then share one set of fonts.
    auto fonts = std::make_shared<std::vector<std::vector<QFont>>>(layout.bands.size());
    bool anyWraps = false;
    for (size_t b = 0; b < layout.bands.size(); ++b) {
        for (const Control& control : layout.bands[b].controls) {
            (*fonts)[b].push_back(control.wraps ? ControlFont(control) : QFont());
            anyWraps = anyWraps || control.wraps;
        }
    }
    if (!anyWraps)
        return {};
    return [&layout, values, fonts](const Band& band, int row) {
        const size_t b = BandIndexOf(layout, band);
        double grow = 0;
        for (size_t i = 0; i < band.controls.size(); ++i) {
            const Control& c = band.controls[i];
            if (!c.wraps)
                continue;
            const QString text = values->text(b, i, c, row, 0);
            if (text.isEmpty())
                continue;
            // The width left for text: a control of 2000 gives 2000 - 90 - 30 = 1880. The bound of
            // 1 keeps very narrow controls measurable.
            const double width = std::max(1.0, c.width - 2 * TextPadding - MeasureSlack);
            const QRectF needed = QFontMetricsF((*fonts)[b][i])
                                      .boundingRect(QRectF(0, 0, width, 1e9), Qt::TextWordWrap | Qt::AlignLeft, text);
            // The wrapping control that lacks the most room decides. A text 420 high needs 450
            // with its padding, so a control 250 high makes the band grow by 200.
            grow = std::max(grow, std::ceil(needed.height() + 2 * TextPaddingTop) - c.height);
        }
        return band.height + grow;
    };
}

int PaintReport(QPagedPaintDevice& device, const Layout& layout, const Table& table)
{
    const std::vector<Page> pages = PlanPages(layout, table, AreaOf(device), MeasuredHeights(layout, table));
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    BandPainter bands(painter, layout, table);
    const double scaleX = device.logicalDpiX() / TwipsPerInch;
    const double scaleY = device.logicalDpiY() / TwipsPerInch;
    for (size_t p = 0; p < pages.size(); ++p) {
        // begin() already opened the first page, so only later ones need newPage().
        if (p > 0 && !device.newPage()) {
            painter.end();
            return 0;
        }
        // Saving and restoring keeps the scale from multiplying page by page. At 300 dots an inch
        // the factor is 300 / 1440, so 1440 twips cover 300 dots.
        painter.save();
        painter.scale(scaleX, scaleY);
        for (const PlacedBand& placed : pages[p].bands)
            bands.paint(placed, int(p) + 1);
        painter.restore();
    }
    // A plan without pages also returns 0, which WritePdf reports as a failure.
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
