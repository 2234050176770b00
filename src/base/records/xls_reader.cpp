/*
 * Wraps a FreeXL handle and turns worksheet cells into text. A successful open leaves the handle,
 * path and sheet names set together; readSheet needs that state, and close clears all three. The
 * object owns its handle alone: moving hands it over, and the destructor releases it. Failures are
 * reported as false with a reason rather than thrown.
 */
#include "base/records/xls_reader.h"

#include <QFile>
#include <QLocale>

#include <cmath>
#include <freexl.h>
#include <utility>

namespace {

// Returns false so that a caller can set the reason and leave in one statement; error may be null.
bool Failed(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

QString ReasonOf(int code)
{
    // Three codes share one message, as each means the wrong kind of file; codes not listed keep
    // their number in the text.
    switch (code) {
    case FREEXL_FILE_NOT_FOUND: return QStringLiteral("The file does not exist");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return QStringLiteral("The file is not an Excel 97-2003 workbook");
    default: break;
    }
    return QStringLiteral("The file is not a readable Excel 97-2003 workbook (code %1)").arg(code);
}

QString CellText(const FreeXL_CellValue& cell)
{
    // FreeXL hands dates and times over as text, so they share the branch of the strings. Empty
    // cells and types not listed become an empty text.
    switch (cell.type) {
    case FREEXL_CELL_INT: return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE: return XlsWorkbook::NumberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: return cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString();
    default: break;
    }
    return QString();
}

} // namespace

XlsWorkbook::~XlsWorkbook()
{
    close();
}

// The other object is left with a null handle, so its destructor does not close this one a second
// time.
XlsWorkbook::XlsWorkbook(XlsWorkbook&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)), m_path(std::move(other.m_path)),
      m_sheetNames(std::move(other.m_sheetNames))
{
}

XlsWorkbook& XlsWorkbook::operator=(XlsWorkbook&& other) noexcept
{
    // Without this test, moving an object onto itself would close the very handle it is meant to
    // keep.
    if (this != &other) {
        close();
        m_handle = std::exchange(other.m_handle, nullptr);
        m_path = std::move(other.m_path);
        m_sheetNames = std::move(other.m_sheetNames);
    }
    return *this;
}

void XlsWorkbook::close()
{
    if (m_handle)
        freexl_close(m_handle);
    m_handle = nullptr;
    m_path.clear();
    m_sheetNames.clear();
}

bool XlsWorkbook::open(const QString& path, QString* error)
{
    // The old workbook is gone even if the new one then fails to open.
    close();
    const QByteArray file = QFile::encodeName(path);
    const void* handle = nullptr;
    const int opened = freexl_open(file.constData(), &handle);
    if (opened != FREEXL_OK) {
        // The library wants its handle closed even after a failed open.
        if (handle)
            freexl_close(handle);
        return Failed(error, ReasonOf(opened));
    }
    m_handle = handle;
    unsigned int protection = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &protection) == FREEXL_OK
        && protection == FREEXL_BIFF_OBFUSCATED) {
        close();
        return Failed(error, QStringLiteral("The workbook is protected by a password"));
    }
    unsigned int count = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
        close();
        return Failed(error, QStringLiteral("The workbook's sheets cannot be read"));
    }
    QStringList names;
    for (unsigned int i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(i), &name) != FREEXL_OK) {
            close();
            return Failed(error, QStringLiteral("The workbook's sheet names cannot be read"));
        }
        names << (name ? QString::fromUtf8(name) : QString());
    }
    // Set only after every name was read, so a failure on the way leaves path and names empty.
    m_path = path;
    m_sheetNames = names;
    return true;
}

bool XlsWorkbook::readSheet(int index, SheetData* sheet, QString* error)
{
    if (!m_handle)
        return Failed(error, QStringLiteral("No workbook is open"));
    // Positions count from 0, but the message counts from 1: index 2 is reported as sheet 3.
    if (index < 0 || index >= m_sheetNames.size())
        return Failed(error, QStringLiteral("The workbook has no sheet %1").arg(index + 1));
    if (freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(index)) != FREEXL_OK)
        return Failed(error, QStringLiteral("The sheet cannot be selected"));
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(m_handle, &rows, &columns) != FREEXL_OK)
        return Failed(error, QStringLiteral("The sheet's size cannot be read"));

    // Filled apart from the caller's object, which is assigned only at the end; a cell that cannot
    // be read fails the whole sheet and leaves *sheet as it was.
    SheetData data;
    // One row is taken off for the headings. The test matters because rows is unsigned: 0 - 1
    // would wrap to a huge number.
    data.rows.reserve(rows > 0 ? rows - 1 : 0);
    for (unsigned int r = 0; r < rows; ++r) {
        QStringList texts;
        texts.reserve(columns);
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(m_handle, r, c, &cell) != FREEXL_OK)
                return Failed(error,
                              QStringLiteral("The cell at row %1, column %2 cannot be read").arg(r + 1).arg(c + 1));
            texts << CellText(cell);
        }
        if (r == 0) {
            for (int c = 0; c < texts.size(); ++c) {
                if (texts[c].isEmpty())
                    texts[c] = QStringLiteral("F%1").arg(c + 1);
            }
            data.headings = texts;
        } else {
            data.rows.push_back(std::move(texts));
        }
    }
    *sheet = std::move(data);
    return true;
}

QString XlsWorkbook::NumberText(double value)
{
    // The finite test comes first because infinity equals its own floor and would pass as a whole
    // number.
    if (std::isfinite(value) && value == std::floor(value)) {
        // Keeps the cast within qint64, which ends near 9.22e18; larger whole numbers are printed
        // from the double itself, still without an exponent.
        if (std::fabs(value) < 9.0e18)
            return QString::number(static_cast<qint64>(value));
        return QString::number(value, 'f', 0);
    }
    // Fractions come here, and so do infinity and NaN. A very small fraction can still show an
    // exponent: 0.00001 gives "1e-05".
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}
