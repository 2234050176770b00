#include "base/records/xls_reader.h"

#include "base/records/xls_book.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <utility>

namespace {

XlsWorkbook::ReaderProgram& ReaderOverride()
{
    static XlsWorkbook::ReaderProgram program;
    return program;
}

bool Failed(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

// Runs the helper on the workbook's bytes: its answer, or false with the
// reason when it did not give one (it could not start, stopped, or took too
// long).
bool RunReader(const QByteArray& bytes, const QStringList& arguments, XlsAnswer* answer, QString* error)
{
    const XlsWorkbook::ReaderProgram program = XlsWorkbook::Reader();
    const QDeadlineTimer deadline(program.timeLimitMs);
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program.path, arguments);
    if (!process.waitForStarted(int(std::max<qint64>(deadline.remainingTime(), 1))))
        return Failed(error,
                      QStringLiteral("The workbook reader %1 could not be started: %2")
                          .arg(QFileInfo(program.path).fileName(), process.errorString()));
    process.write(bytes);
    process.closeWriteChannel();
    if (!process.waitForFinished(int(std::max<qint64>(deadline.remainingTime(), 1)))) {
        process.kill();
        process.waitForFinished();
        return Failed(error,
                      QStringLiteral("The file could not be read: its reading took longer than %1 seconds")
                          .arg(program.timeLimitMs / 1000.0));
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return Failed(error, QStringLiteral("The file could not be read: the workbook reader stopped on it"));
    if (!ReadXlsAnswer(process.readAllStandardOutput(), answer))
        return Failed(error, QStringLiteral("The file could not be read: the workbook reader gave no answer"));
    if (!answer->read)
        return Failed(error, answer->error);
    return true;
}

SheetData SheetOf(const XlsSheet& sheet)
{
    int rowCount = 0;
    int columnCount = 0;
    for (const XlsCell& cell : sheet.cells) {
        rowCount = std::max(rowCount, cell.row + 1);
        columnCount = std::max(columnCount, cell.column + 1);
    }
    const QStringList emptyRow(columnCount, QString());
    std::vector<QStringList> grid(size_t(rowCount), emptyRow);
    for (const XlsCell& cell : sheet.cells)
        grid[size_t(cell.row)][cell.column] = cell.text;
    SheetData data;
    data.headings = grid.empty() ? emptyRow : grid.front();
    for (int c = 0; c < data.headings.size(); ++c) {
        if (data.headings[c].isEmpty())
            data.headings[c] = QStringLiteral("F%1").arg(c + 1);
    }
    if (!grid.empty())
        data.rows.assign(std::make_move_iterator(grid.begin() + 1), std::make_move_iterator(grid.end()));
    return data;
}

} // namespace

XlsWorkbook::~XlsWorkbook() = default;
XlsWorkbook::XlsWorkbook(XlsWorkbook&& other) noexcept = default;
XlsWorkbook& XlsWorkbook::operator=(XlsWorkbook&& other) noexcept = default;

XlsWorkbook::ReaderProgram XlsWorkbook::Reader()
{
    ReaderProgram program = ReaderOverride();
    if (program.path.isEmpty())
        program.path = QCoreApplication::applicationDirPath() + QStringLiteral("/pellora_xls_reader");
    return program;
}

void XlsWorkbook::SetReader(const ReaderProgram& program)
{
    ReaderOverride() = program;
}

void XlsWorkbook::close()
{
    m_open = false;
    m_bytes.clear();
    m_path.clear();
    m_sheetNames.clear();
}

bool XlsWorkbook::open(const QString& path, QString* error)
{
    close();
    QFile file(path);
    if (!file.exists())
        return Failed(error, QStringLiteral("The file does not exist"));
    if (!file.open(QIODevice::ReadOnly))
        return Failed(error, QStringLiteral("The file cannot be read: ") + file.errorString());
    QByteArray bytes = file.readAll();
    file.close();
    XlsAnswer answer;
    if (!RunReader(bytes, {QStringLiteral("names")}, &answer, error))
        return false;
    QStringList names;
    for (const XlsSheet& sheet : answer.book.sheets)
        names << sheet.name;
    m_open = true;
    m_bytes = std::move(bytes);
    m_path = path;
    m_sheetNames = names;
    return true;
}

bool XlsWorkbook::readSheet(int index, SheetData* sheet, QString* error)
{
    if (!m_open)
        return Failed(error, QStringLiteral("No workbook is open"));
    if (index < 0 || index >= m_sheetNames.size())
        return Failed(error, QStringLiteral("The workbook has no sheet %1").arg(index + 1));
    XlsAnswer answer;
    if (!RunReader(m_bytes, {QStringLiteral("sheet"), QString::number(index)}, &answer, error))
        return false;
    if (size_t(index) >= answer.book.sheets.size())
        return Failed(error, QStringLiteral("The workbook has no sheet %1").arg(index + 1));
    *sheet = SheetOf(answer.book.sheets[size_t(index)]);
    return true;
}

QString XlsWorkbook::NumberText(double value)
{
    return XlsNumberText(value);
}
