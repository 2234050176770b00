#include "base/records/report_excel.h"

#include "base/app/error_record.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>
#include <xlsxwriter.h>

namespace Report {

namespace {

// Excel's column width unit is about one digit of its standard font,
// 7 pixels at 96 dots an inch: 105 twips.
constexpr double TwipsPerCharacter = 105;

bool IsText(const Control& control)
{
    return control.kind == ControlKind::Label || control.kind == ControlKind::Field;
}

// Other bands, such as the report header, do not shape the columns; their texts fill cells from
// the left.
bool IsColumnBand(BandKind kind)
{
    return kind == BandKind::PageHeader || kind == BandKind::GroupHeader || kind == BandKind::Detail;
}

// Packs to 0xRRGGBB: 255, 128, 0 gives 0xFF8000.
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
        // The key must name every property set on the format below. One left out would let cells
        // that differ in it share the first one's format. An empty background part stands for no
        // fill, distinct from black.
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
    // The formats belong to the workbook, which frees them when closed, so these pointers must not
    // be used after that.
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

// Whether the format would read the text from this underscore on as an
// escaped character (_x0041_).
bool StartsEscape(const QString& text, qsizetype at)
{
    if (at + 6 >= text.size() || text[at + 1] != QLatin1Char('x') || text[at + 6] != QLatin1Char('_'))
        return false;
    for (qsizetype i = at + 2; i < at + 6; ++i) {
        const char16_t c = text[i].unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

QString Fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return reason;
}

// One text of a band as the sheet takes it: its column, its look, and
// either a fixed text or the cursor column of its field.
struct CellPlan {
    int column = 0;
    lxw_format* format = nullptr;
    bool isField = false;
    int field = -1;
    ValueFormat valueFormat = ValueFormat::Text;
    QString text;
};

struct BandPlan {
    BandKind kind = BandKind::Detail;
    std::vector<CellPlan> cells;
};

// Hands the cells to the library on a thread of its own, so that reading
// the rows and the library's own work on the workbook go on side by side.
// While it runs, the worksheet is that thread's alone; the cells reach it
// in batches, in the order they were given (row after row, as the
// constant-memory mode wants them).
class CellThread {
public:
    explicit CellThread(lxw_worksheet* sheet) : m_sheet(sheet)
    {
        m_filling.bytes.reserve(BatchBytes);
        m_thread = std::thread([this] { run(); });
    }
    ~CellThread() { finish(); }
    CellThread(const CellThread&) = delete;
    CellThread& operator=(const CellThread&) = delete;

    void blank(lxw_row_t row, lxw_col_t column, lxw_format* format)
    {
        m_filling.cells.push_back(Cell{row, column, format, -1});
        handOverWhenFull();
    }
    void text(lxw_row_t row, lxw_col_t column, QByteArrayView utf8, lxw_format* format)
    {
        m_filling.cells.push_back(Cell{row, column, format, m_filling.bytes.size()});
        m_filling.bytes.append(utf8.data(), utf8.size());
        m_filling.bytes.append('\0');
        handOverWhenFull();
    }
    // Whether the library refused a cell (the rest is then not written).
    bool failed() const { return m_failure.load() != LXW_NO_ERROR; }
    // Hands over what is left and waits for the thread; the first failure.
    lxw_error finish()
    {
        if (m_thread.joinable()) {
            handOver();
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_done = true;
            }
            m_changed.notify_all();
            m_thread.join();
        }
        return m_failure.load();
    }

private:
    static constexpr size_t BatchCells = 4096;
    static constexpr qsizetype BatchBytes = 64 * 1024;
    static constexpr size_t MaxBatches = 4;
    struct Cell {
        lxw_row_t row;
        lxw_col_t column;
        lxw_format* format;
        qsizetype offset; // of its NUL-ended text in the batch's bytes; -1 for a blank
    };
    struct Batch {
        std::vector<Cell> cells;
        QByteArray bytes;
    };

    void handOverWhenFull()
    {
        if (m_filling.cells.size() >= BatchCells || m_filling.bytes.size() >= BatchBytes)
            handOver();
    }
    void handOver()
    {
        if (m_filling.cells.empty())
            return;
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_full.size() < MaxBatches || failed(); });
        m_full.push_back(std::move(m_filling));
        if (!m_spare.empty()) {
            m_filling = std::move(m_spare.back());
            m_spare.pop_back();
        } else {
            m_filling = Batch{};
            m_filling.bytes.reserve(BatchBytes);
        }
        m_filling.cells.clear();
        m_filling.bytes.resize(0);
        lock.unlock();
        m_changed.notify_all();
    }
    void run()
    {
        for (;;) {
            Batch batch;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [this] { return !m_full.empty() || m_done; });
                if (m_full.empty())
                    return;
                batch = std::move(m_full.front());
                m_full.pop_front();
            }
            m_changed.notify_all();
            for (const Cell& cell : batch.cells) {
                if (failed())
                    break;
                const lxw_error error = cell.offset < 0
                    ? worksheet_write_blank(m_sheet, cell.row, cell.column, cell.format)
                    : worksheet_write_string(m_sheet, cell.row, cell.column, batch.bytes.constData() + cell.offset,
                                             cell.format);
                if (error != LXW_NO_ERROR) {
                    lxw_error none = LXW_NO_ERROR;
                    m_failure.compare_exchange_strong(none, error);
                    m_changed.notify_all();
                }
            }
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_spare.size() < MaxBatches)
                m_spare.push_back(std::move(batch));
        }
    }

    lxw_worksheet* m_sheet;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Batch> m_full;
    std::vector<Batch> m_spare;
    Batch m_filling;
    bool m_done = false;
    std::atomic<lxw_error> m_failure{LXW_NO_ERROR};
};

// Turns the bands of each row into cells for the cell thread.
class SheetWriter {
public:
    SheetWriter(CellThread& cells, int tableColumns) : m_cells(cells), m_tableColumns(tableColumns) {}

    bool failed() const { return m_cells.failed(); }
    void skipRow() { ++m_row; }

    // Writes a band's texts as one row, its fields' values taken from the
    // cursor (or, without one, from valueOf); returns whether the band held
    // any text.
    template <class ValueOf>
    bool writeBand(const BandPlan& band, const RowCursor* rows, ValueOf valueOf)
    {
        if (band.cells.empty())
            return false;
        m_overflow.clear();
        int lastColumn = -1;
        for (const CellPlan& cell : band.cells) {
            lastColumn = std::max(lastColumn, cell.column);
            if (!cell.isField) {
                writeText(cell.column, cell.text, cell.format);
                continue;
            }
            if (rows && cell.valueFormat == ValueFormat::Text && writeUtf8Value(cell, rows->textUtf8(cell.field)))
                continue;
            writeText(cell.column, ValueText(rows ? rows->value(cell.field) : valueOf(cell.field), cell.valueFormat),
                      cell.format);
        }
        // What did not fit in its cell goes on past the report's columns.
        int column = std::max(m_tableColumns, lastColumn + 1);
        for (const auto& [part, format] : m_overflow)
            m_cells.text(m_row, lxw_col_t(column++), part, format);
        ++m_row;
        return true;
    }

private:
    // A text the cursor holds as UTF-8, written as it is when it needs no
    // escape and fits a cell for sure (a cell counts characters, never more
    // than the bytes); false when it must take the longer way.
    bool writeUtf8Value(const CellPlan& cell, QByteArrayView utf8)
    {
        if (utf8.isNull() || utf8.size() > MaxCellText || utf8.contains('_'))
            return false;
        if (utf8.isEmpty())
            m_cells.blank(m_row, lxw_col_t(cell.column), cell.format);
        else
            m_cells.text(m_row, lxw_col_t(cell.column), utf8, cell.format);
        return true;
    }

    void writeText(int column, const QString& text, lxw_format* format)
    {
        if (text.isEmpty()) {
            m_cells.blank(m_row, lxw_col_t(column), format);
            return;
        }
        if (text.size() <= MaxCellText) {
            const QString literal = XlsxLiteral(text);
            if (literal.size() <= MaxCellText) {
                m_cells.text(m_row, lxw_col_t(column), literal.toUtf8(), format);
                return;
            }
        }
        const QStringList parts = CellParts(text);
        m_cells.text(m_row, lxw_col_t(column), XlsxLiteral(parts.first()).toUtf8(), format);
        for (qsizetype i = 1; i < parts.size(); ++i)
            m_overflow.emplace_back(XlsxLiteral(parts[i]).toUtf8(), format);
    }

    CellThread& m_cells;
    int m_tableColumns;
    lxw_row_t m_row = 0;
    std::vector<std::pair<QByteArray, lxw_format*>> m_overflow;
};

} // namespace

QStringList CellParts(const QString& text)
{
    QStringList parts;
    qsizetype start = 0;
    qsizetype used = 0; // units of the part as the cell holds it
    for (qsizetype i = 0; i < text.size();) {
        qsizetype units = 1;
        qsizetype width = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // A pair of surrogates is one character: never part of two cells.
            units = 2;
            width = 2;
        } else if (text[i] == QLatin1Char('_') && StartsEscape(text, i)) {
            width = 7; // the underscore is written as _x005F_
        }
        if (used + width > MaxCellText && i > start) {
            parts << text.mid(start, i - start);
            start = i;
            used = 0;
        }
        used += width;
        i += units;
    }
    parts << text.mid(start);
    return parts;
}

bool WriteXlsx(QIODevice& out, const Layout& layout, RowCursor& rows, QString* error)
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
    if (failure != LXW_NO_ERROR) {
        workbook_close(workbook);
        Fail(error, QString::fromUtf8(lxw_strerror(failure)));
        return false;
    }

    // Each band's cells worked out once: their columns, looks and fields.
    auto planOf = [&](const Band& band) {
        BandPlan plan;
        plan.kind = band.kind;
        int freeColumn = 0;
        for (const Control& c : band.controls) {
            if (!IsText(c))
                continue;
            CellPlan cell;
            cell.column = IsColumnBand(band.kind) ? columnOf[c.left] : freeColumn;
            cell.format = formats.of(c);
            cell.isField = c.kind == ControlKind::Field;
            if (cell.isField) {
                cell.field = rows.column(c.field);
                cell.valueFormat = c.format;
            } else {
                cell.text = QString(c.text).remove(QStringLiteral("\\p"));
            }
            freeColumn = cell.column + 1;
            plan.cells.push_back(std::move(cell));
        }
        return plan;
    };
    auto planOfKind = [&](BandKind kind, bool requireHeight) -> std::optional<BandPlan> {
        const Band* band = layout.band(kind);
        if (!band || (requireHeight && band->height <= 0))
            return std::nullopt;
        return planOf(*band);
    };
    const std::optional<BandPlan> reportHeader = planOfKind(BandKind::ReportHeader, true);
    const std::optional<BandPlan> pageHeader = planOfKind(BandKind::PageHeader, false);
    const std::optional<BandPlan> groupHeader = planOfKind(BandKind::GroupHeader, true);
    const std::optional<BandPlan> detail = planOfKind(BandKind::Detail, true);
    const std::optional<BandPlan> groupFooter = planOfKind(BandKind::GroupFooter, true);
    const std::optional<BandPlan> reportFooter = planOfKind(BandKind::ReportFooter, true);

    // Every format exists now: from here on the worksheet is the cell
    // thread's until it is finished.
    CellThread cells(sheet);
    SheetWriter writer(cells, int(columnOf.size()));
    auto none = [](int) { return QVariant(); };
    // The headings once, above the first row of the table.
    bool headingsWritten = false;
    auto headings = [&] {
        if (!headingsWritten && pageHeader)
            writer.writeBand(*pageHeader, nullptr, none);
        headingsWritten = true;
    };

    if (reportHeader && writer.writeBand(*reportHeader, nullptr, none))
        writer.skipRow(); // a blank row under the title
    try {
        if (!layout.hasData) {
            headings();
            if (detail)
                writer.writeBand(*detail, nullptr, none);
        } else {
            const int groupColumn = layout.groupField.isEmpty() ? -1 : rows.column(layout.groupField);
            const bool grouped = !layout.groupField.isEmpty();
            // A group footer shows the last row of its group: its values are
            // kept until the next group starts.
            std::vector<QVariant> footerValues(size_t(rows.columns().size()));
            auto footer = [&footerValues](int column) {
                return column >= 0 && size_t(column) < footerValues.size() ? footerValues[size_t(column)] : QVariant();
            };
            bool first = true;
            QString group;
            while (!writer.failed() && rows.next()) {
                headings();
                if (grouped) {
                    const QString value = ValueText(rows.value(groupColumn), ValueFormat::Text);
                    if (first || value.compare(group, Qt::CaseInsensitive) != 0) {
                        if (!first && groupFooter)
                            writer.writeBand(*groupFooter, nullptr, footer);
                        if (groupHeader)
                            writer.writeBand(*groupHeader, &rows, none);
                    }
                    group = value;
                    if (groupFooter)
                        for (const CellPlan& cell : groupFooter->cells)
                            if (cell.isField && cell.field >= 0)
                                footerValues[size_t(cell.field)] = rows.value(cell.field);
                }
                if (detail)
                    writer.writeBand(*detail, &rows, none);
                first = false;
            }
            if (grouped && !first && groupFooter)
                writer.writeBand(*groupFooter, nullptr, footer);
        }
        headings();
        if (reportFooter)
            writer.writeBand(*reportFooter, nullptr, none);
    } catch (const AppError& failed) {
        cells.finish();
        workbook_close(workbook);
        Fail(error, failed.record().description);
        return false;
    }

    failure = cells.finish();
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

bool WriteXlsx(QIODevice& out, const Layout& layout, const Table& table, QString* error)
{
    const std::unique_ptr<RowCursor> rows = CursorOver(table);
    return WriteXlsx(out, layout, *rows, error);
}

} // namespace Report
