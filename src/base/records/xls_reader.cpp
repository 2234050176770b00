#include "base/records/xls_reader.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <sys/resource.h>
#include <utility>

namespace {

// The slices the bytes go to the helper in: the pipe takes them as the
// helper reads, never all at once.
constexpr qsizetype WriteSlice = qsizetype(1) << 20;

bool Failed(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

QString HelperPath(const XlsReaderProgram& program)
{
    return program.path.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/pellora_xls_reader")
                                  : program.path;
}

} // namespace

// ---- the sheet's table ----

QString SheetData::cell(size_t row, int column) const
{
    if (row >= rowCount())
        return {};
    const auto begin = m_cells.begin() + m_rowStarts[row];
    const auto end = m_cells.begin() + m_rowStarts[row + 1];
    const auto found = std::lower_bound(begin, end, column,
                                        [](const Cell& cell, int wanted) { return cell.column < wanted; });
    return found != end && found->column == column ? found->text : QString();
}

QStringList SheetData::row(size_t row) const
{
    QStringList texts(headings.size());
    if (row >= rowCount())
        return texts;
    for (quint32 i = m_rowStarts[row]; i < m_rowStarts[row + 1]; ++i) {
        if (m_cells[i].column < texts.size())
            texts[m_cells[i].column] = m_cells[i].text;
    }
    return texts;
}

void SheetData::addRow()
{
    if (m_rowStarts.empty())
        m_rowStarts.push_back(0);
    m_rowStarts.push_back(quint32(m_cells.size()));
}

void SheetData::addCell(int column, const QString& text)
{
    if (m_rowStarts.empty())
        addRow();
    m_cells.push_back(Cell{column, text});
    ++m_rowStarts.back();
}

SheetData SheetDataOf(const XlsSheet& sheet)
{
    // The range the sheet records, widened to every cell that holds a value
    // (a writer may record too small a range, or none).
    bool any = sheet.rowEnd > 0;
    int firstRow = sheet.firstRow;
    int rowEnd = sheet.rowEnd;
    int firstColumn = sheet.firstColumn;
    int columnEnd = sheet.columnEnd;
    std::vector<const XlsCell*> cells;
    cells.reserve(sheet.cells.size());
    for (const XlsCell& cell : sheet.cells) {
        cells.push_back(&cell);
        if (!any) {
            firstRow = cell.row;
            rowEnd = cell.row + 1;
            firstColumn = cell.column;
            columnEnd = cell.column + 1;
            any = true;
        }
        firstRow = std::min(firstRow, cell.row);
        rowEnd = std::max(rowEnd, cell.row + 1);
        firstColumn = std::min(firstColumn, cell.column);
        columnEnd = std::max(columnEnd, cell.column + 1);
    }
    SheetData data;
    data.cutCells = sheet.cutCells;
    if (!any)
        return data;
    data.firstRow = firstRow;
    data.firstColumn = firstColumn;
    std::sort(cells.begin(), cells.end(), [](const XlsCell* a, const XlsCell* b) {
        return a->row != b->row ? a->row < b->row : a->column < b->column;
    });
    auto next = cells.begin();
    data.headings = QStringList(columnEnd - firstColumn);
    for (; next != cells.end() && (*next)->row == firstRow; ++next)
        data.headings[(*next)->column - firstColumn] = (*next)->text;
    for (int c = 0; c < data.headings.size(); ++c) {
        if (data.headings[c].isEmpty())
            data.headings[c] = QStringLiteral("F%1").arg(c + 1);
    }
    for (int row = firstRow + 1; row < rowEnd; ++row) {
        data.addRow();
        for (; next != cells.end() && (*next)->row == row; ++next)
            data.addCell((*next)->column - firstColumn, (*next)->text);
    }
    return data;
}

// ---- one reading by the helper ----

XlsReading::XlsReading(const XlsReaderProgram& program, const QString& path, const QByteArray& bytes, int sheet,
                       QObject* parent)
    : QObject(parent), m_path(path), m_bytes(bytes), m_sheet(sheet), m_timeLimitMs(program.timeLimitMs)
{
    const QString helper = HelperPath(program);
    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 memoryLimit = program.memoryLimit;
    m_process->setChildProcessModifier([memoryLimit] {
        // In the helper, before it runs: an allocation past the limit fails
        // there, and it answers that the workbook is too large.
        if (memoryLimit > 0) {
            const rlimit limit{rlim_t(memoryLimit), rlim_t(memoryLimit)};
            setrlimit(RLIMIT_AS, &limit);
        }
    });
    connect(m_process, &QProcess::started, this, &XlsReading::writeMore);
    connect(m_process, &QProcess::bytesWritten, this, &XlsReading::writeMore);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &XlsReading::takeOutput);
    connect(m_process, &QProcess::finished, this,
            [this](int exitCode, QProcess::ExitStatus status) { whenFinished(exitCode, int(status)); });
    connect(m_process, &QProcess::errorOccurred, this, [this, helper](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(false,
                   QStringLiteral("The workbook reader %1 could not be started: %2")
                       .arg(QFileInfo(helper).fileName(), m_process->errorString()));
    });
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        finish(false,
               QStringLiteral("The file could not be read: its reading took longer than %1 seconds")
                   .arg(m_timeLimitMs / 1000.0));
    });
    const QStringList arguments = sheet == XlsNamesOnly ? QStringList{QStringLiteral("names")}
                                                        : QStringList{QStringLiteral("sheet"), QString::number(sheet)};
    m_timer->start(m_timeLimitMs);
    m_process->start(helper, arguments);
}

XlsReading::XlsReading(const QString& path, const QString& error, QObject* parent)
    : QObject(parent), m_path(path), m_sheet(XlsNamesOnly)
{
    finish(false, error);
}

XlsReading::~XlsReading()
{
    cancel();
}

void XlsReading::cancel()
{
    m_finished = true;
    if (m_timer)
        m_timer->stop();
    if (m_process) {
        m_process->disconnect(this);
        disconnect(this, &XlsReading::done, nullptr, nullptr);
        if (m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(1000);
        }
    }
}

void XlsReading::writeMore()
{
    if (m_finished || m_process->state() != QProcess::Running || m_process->bytesToWrite() > 0)
        return;
    if (m_written >= m_bytes.size()) {
        m_process->closeWriteChannel();
        return;
    }
    const qsizetype slice = std::min(WriteSlice, m_bytes.size() - m_written);
    m_process->write(m_bytes.constData() + m_written, slice);
    m_written += slice;
}

void XlsReading::takeOutput()
{
    if (m_finished)
        return;
    m_output += m_process->readAllStandardOutput();
    // No answer of a workbook comes near this; one that does is no answer.
    if (m_output.size() > XlsAnswerLimit)
        finish(false, XlsTooLargeText());
}

void XlsReading::whenFinished(int exitCode, int exitStatus)
{
    takeOutput();
    if (m_finished)
        return;
    if (exitStatus != QProcess::NormalExit || exitCode != 0)
        return finish(false, QStringLiteral("The file could not be read: the workbook reader stopped on it"));
    XlsAnswer answer;
    const bool whole = ReadXlsAnswer(m_output, &answer);
    m_output = QByteArray();
    if (!whole)
        return finish(false, QStringLiteral("The file could not be read: the workbook reader gave no answer"));
    if (!answer.read)
        return finish(false, answer.error);
    m_answer = std::move(answer);
    finish(true, QString());
}

void XlsReading::finish(bool succeeded, const QString& error)
{
    if (m_finished)
        return;
    m_finished = true;
    m_succeeded = succeeded;
    m_error = error;
    m_output = QByteArray();
    if (m_timer)
        m_timer->stop();
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->disconnect(this);
        m_process->kill();
    }
    // Always from the event loop, so that whoever made the reading has
    // connected to it, even when it failed as it started.
    QMetaObject::invokeMethod(this, &XlsReading::done, Qt::QueuedConnection);
}

void XlsReading::waitForDone()
{
    if (m_finished)
        return;
    QEventLoop loop;
    connect(this, &XlsReading::done, &loop, &QEventLoop::quit);
    loop.exec();
}

// ---- the workbook ----

XlsReading* XlsWorkbook::StartOpen(const QString& path, const XlsReaderProgram& program, QObject* parent)
{
    const QFileInfo info(path);
    if (!info.exists())
        return new XlsReading(path, QStringLiteral("The file does not exist"), parent);
    if (!info.isFile())
        return new XlsReading(path, QStringLiteral("The file is not an Excel 97-2003 workbook"), parent);
    // Refused before a byte is read: a file this large is no workbook of
    // clients, and reading it would take the memory it holds.
    if (info.size() > XlsFileLimit)
        return new XlsReading(path, XlsTooLargeText(), parent);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return new XlsReading(path, QStringLiteral("The file cannot be read: ") + file.errorString(), parent);
    const QByteArray bytes = file.read(std::min(file.size(), XlsFileLimit));
    return new XlsReading(program, path, bytes, XlsNamesOnly, parent);
}

void XlsWorkbook::close()
{
    m_open = false;
    m_bytes.clear();
    m_path.clear();
    m_sheetNames.clear();
}

bool XlsWorkbook::finishOpen(const XlsReading& reading, QString* error)
{
    close();
    if (!reading.succeeded())
        return Failed(error, reading.error());
    QStringList names;
    for (const XlsSheet& sheet : reading.answer().book.sheets)
        names << sheet.name;
    m_open = true;
    m_bytes = reading.bytes();
    m_path = reading.path();
    m_sheetNames = names;
    return true;
}

bool XlsWorkbook::open(const QString& path, QString* error, const XlsReaderProgram& program)
{
    const std::unique_ptr<XlsReading> reading(StartOpen(path, program));
    reading->waitForDone();
    return finishOpen(*reading, error);
}

XlsReading* XlsWorkbook::startSheet(int index, const XlsReaderProgram& program, QObject* parent, QString* error) const
{
    if (!m_open) {
        Failed(error, QStringLiteral("No workbook is open"));
        return nullptr;
    }
    if (index < 0 || index >= m_sheetNames.size()) {
        Failed(error, QStringLiteral("The workbook has no sheet %1").arg(index + 1));
        return nullptr;
    }
    return new XlsReading(program, m_path, m_bytes, index, parent);
}

bool XlsWorkbook::FinishSheet(const XlsReading& reading, SheetData* sheet, QString* error)
{
    if (!reading.succeeded())
        return Failed(error, reading.error());
    const int index = reading.sheet();
    if (index < 0 || size_t(index) >= reading.answer().book.sheets.size())
        return Failed(error, QStringLiteral("The workbook has no sheet %1").arg(index + 1));
    *sheet = SheetDataOf(reading.answer().book.sheets[size_t(index)]);
    return true;
}

bool XlsWorkbook::readSheet(int index, SheetData* sheet, QString* error, const XlsReaderProgram& program)
{
    const std::unique_ptr<XlsReading> reading(startSheet(index, program, nullptr, error));
    if (!reading)
        return false;
    reading->waitForDone();
    return FinishSheet(*reading, sheet, error);
}

QString XlsWorkbook::NumberText(double value)
{
    return XlsNumberText(value);
}
