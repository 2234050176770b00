#include "base/records/report_excel.h"

#include "base/records/report_pages.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <xlsxwriter.h>

namespace Report {

namespace {

// Excel's column width unit is about one digit of its standard font,
// 7 pixels at 96 dots an inch: 105 twips.
constexpr double TwipsPerCharacter = 105;
// The longest text a cell holds.
constexpr int MaxCellText = 32767;

bool IsText(const Control& control)
{
    return control.kind == ControlKind::Label || control.kind == ControlKind::Field;
}

bool IsColumnBand(BandKind kind)
{
    return kind == BandKind::PageHeader || kind == BandKind::GroupHeader || kind == BandKind::Detail;
}

uint32_t Rgb(const QColor& colour)
{
    return (uint32_t(colour.red()) << 16) | (uint32_t(colour.green()) << 8) | uint32_t(colour.blue());
}

// One format per look, shared by the cells that look alike.
class Formats {
public:
    explicit Formats(lxw_workbook* workbook) : m_workbook(workbook) {}

    lxw_format* of(const Control& c)
    {
        const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                                .arg(c.points)
                                .arg(c.bold)
                                .arg(c.italic)
                                .arg(c.borders)
                                .arg(c.background.isValid() ? c.background.name() : QString())
                                .arg(int(c.align))
                                .arg(c.wraps);
        auto found = m_formats.find(key);
        if (found != m_formats.end())
            return found->second;
        lxw_format* format = workbook_add_format(m_workbook);
        format_set_font_size(format, c.points);
        if (c.bold)
            format_set_bold(format);
        if (c.italic)
            format_set_italic(format);
        if (c.borders)
            format_set_border(format, LXW_BORDER_THIN);
        if (c.background.isValid()) {
            format_set_pattern(format, LXW_PATTERN_SOLID);
            format_set_bg_color(format, Rgb(c.background));
        }
        if (c.align == Align::Centre)
            format_set_align(format, LXW_ALIGN_CENTER);
        else if (c.align == Align::Right)
            format_set_align(format, LXW_ALIGN_RIGHT);
        format_set_align(format, LXW_ALIGN_VERTICAL_TOP);
        if (c.wraps)
            format_set_text_wrap(format);
        m_formats.emplace(key, format);
        return format;
    }

private:
    lxw_workbook* m_workbook;
    std::map<QString, lxw_format*> m_formats;
};

// The format reads _xHHHH_ in a text as one escaped character: the
// underscore that starts such a sequence is itself escaped, so the cell
// shows the text as written.
QString XlsxLiteral(const QString& text)
{
    static const QRegularExpression Escape(QStringLiteral("_(?=x[0-9A-Fa-f]{4}_)"));
    if (!text.contains(QLatin1Char('_')))
        return text;
    return QString(text).replace(Escape, QStringLiteral("_x005F_"));
}

QString Fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return reason;
}

} // namespace

bool WriteXlsx(QIODevice& out, const Layout& layout, const Table& table, QString* error)
{
    // The columns: the distinct left positions of the texts in the bands
    // that make up the table, each as wide as its widest control.
    std::map<double, double> columnWidths;
    for (const Band& band : layout.bands) {
        if (!IsColumnBand(band.kind))
            continue;
        for (const Control& c : band.controls) {
            if (IsText(c))
                columnWidths[c.left] = std::max(columnWidths[c.left], c.width);
        }
    }
    std::map<double, int> columnOf;
    for (const auto& [left, width] : columnWidths)
        columnOf.emplace(left, int(columnOf.size()));

    QTemporaryDir folder;
    if (!folder.isValid()) {
        Fail(error, QStringLiteral("No folder for the workbook: ") + folder.errorString());
        return false;
    }
    const QByteArray path = QFile::encodeName(QDir(folder.path()).filePath(QStringLiteral("report.xlsx")));
    const QByteArray tmp = QFile::encodeName(folder.path());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(tmp.constData());
    lxw_workbook* workbook = workbook_new_opt(path.constData(), &options);
    if (!workbook) {
        Fail(error, QStringLiteral("The workbook could not be made"));
        return false;
    }
    QString sheetName = layout.title.left(31);
    for (QChar bad : QStringLiteral("[]:*?/\\"))
        sheetName.replace(bad, QLatin1Char(' '));
    const QByteArray sheetUtf8 = (sheetName.trimmed().isEmpty() ? QStringLiteral("Sheet1") : sheetName).toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheetUtf8.constData());
    Formats formats(workbook);
    lxw_error failure = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;

    for (const auto& [left, width] : columnWidths) {
        if (failure == LXW_NO_ERROR)
            failure = worksheet_set_column(sheet, lxw_col_t(columnOf[left]), lxw_col_t(columnOf[left]),
                                           width / TwipsPerCharacter, nullptr);
    }

    lxw_row_t sheetRow = 0;
    auto writeCell = [&](lxw_row_t row, int column, const QString& text, const Control& c) {
        if (failure != LXW_NO_ERROR)
            return;
        lxw_format* format = formats.of(c);
        if (text.isEmpty()) {
            failure = worksheet_write_blank(sheet, row, lxw_col_t(column), format);
            return;
        }
        const QByteArray utf8 = XlsxLiteral(text.left(MaxCellText)).toUtf8();
        failure = worksheet_write_string(sheet, row, lxw_col_t(column), utf8.constData(), format);
    };
    // Writes the texts of one band for a row; returns whether it held any.
    auto writeBand = [&](const Band& band, int row) {
        bool wrote = false;
        int freeColumn = 0;
        for (const Control& c : band.controls) {
            if (!IsText(c))
                continue;
            int column = freeColumn;
            if (IsColumnBand(band.kind))
                column = columnOf[c.left];
            const QString text = c.kind == ControlKind::Field
                ? ValueText(table.value(row, table.column(c.field)), c.format)
                : QString(c.text).remove(QStringLiteral("\\p"));
            writeCell(sheetRow, column, text, c);
            freeColumn = column + 1;
            wrote = true;
        }
        if (wrote)
            ++sheetRow;
        return wrote;
    };

    bool headingsWritten = false;
    const Band* pageHeader = layout.band(BandKind::PageHeader);
    for (const PlacedBand& item : BandSequence(layout, table)) {
        const Band& band = layout.bands[size_t(item.band)];
        if (band.kind != BandKind::ReportHeader && !headingsWritten) {
            // The headings once, above the first row of the table.
            if (pageHeader)
                writeBand(*pageHeader, -1);
            headingsWritten = true;
        }
        if (writeBand(band, item.row) && band.kind == BandKind::ReportHeader)
            ++sheetRow; // a blank row under the title
    }
    if (!headingsWritten && pageHeader)
        writeBand(*pageHeader, -1);

    const lxw_error closed = workbook_close(workbook);
    if (failure == LXW_NO_ERROR)
        failure = closed;
    if (failure != LXW_NO_ERROR) {
        Fail(error, QString::fromUtf8(lxw_strerror(failure)));
        return false;
    }
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(error, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (out.write(bytes) != bytes.size()) {
        Fail(error, out.errorString());
        return false;
    }
    return true;
}

} // namespace Report
