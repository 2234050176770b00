#include "base/records/xls_reader.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QProcess>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <sys/resource.h>
#include <utility>

namespace {

// Returns false so that a caller can set the reason and leave in one statement; error may be null.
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
    const auto found = std::lower_bound(begin, end, quint32(column),
                                        [](const Cell& cell, quint32 wanted) { return cell.column < wanted; });
    return found != end && found->column == quint32(column) ? m_texts[found->text] : QString();
}

QStringList SheetData::row(size_t row) const
{
    QStringList texts(headings.size());
    if (row >= rowCount())
        return texts;
    for (quint32 i = m_rowStarts[row]; i < m_rowStarts[row + 1]; ++i) {
        if (m_cells[i].column < quint32(texts.size()))
            texts[m_cells[i].column] = m_texts[m_cells[i].text];
    }
    return texts;
}

void SheetData::addRow()
{
    if (m_rowStarts.empty())
        m_rowStarts.push_back(0);
    m_rowStarts.push_back(quint32(m_cells.size()));
}

quint32 SheetData::addText(const QString& text)
{
    m_texts.push_back(text);
    return quint32(m_texts.size() - 1);
}

void SheetData::addCell(int column, quint32 text)
{
    if (m_rowStarts.empty())
        addRow();
    m_cells.push_back(Cell{quint32(column), text});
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
    // Cells that share a text (as an answer's cells do) keep one copy.
    QHash<const QChar*, quint32> texts;
    for (int row = firstRow + 1; row < rowEnd; ++row) {
        data.addRow();
        for (; next != cells.end() && (*next)->row == row; ++next) {
            const QString& text = (*next)->text;
            auto known = texts.constFind(text.constData());
            if (known == texts.constEnd())
                known = texts.insert(text.constData(), data.addText(text));
            data.addCell((*next)->column - firstColumn, *known);
        }
    }
    return data;
}

// ---- one reading by the helper ----

// What a thread of the pool made of the helper's answer, for the reading
// that asked while it lives.
struct XlsReading::Decoded {
    QPointer<XlsReading> owner;
    bool whole = false;
    XlsAnswer answer;
    SheetData sheet;
};

XlsReading::XlsReading(const XlsReaderProgram& program, const QString& path, int sheet, QObject* parent)
    : QObject(parent), m_path(path), m_sheet(sheet), m_timeLimitMs(program.timeLimitMs)
{
    const QString helper = HelperPath(program);
    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The helper reads the file itself: the program never holds its bytes.
    m_process->setStandardInputFile(path);
    const qint64 memoryLimit = program.memoryLimit;
    m_process->setChildProcessModifier([memoryLimit] {
        // In the helper, before it runs: an allocation past the limit fails
        // there, and it answers that the workbook is too large.
        if (memoryLimit > 0) {
            const rlimit limit{rlim_t(memoryLimit), rlim_t(memoryLimit)};
            setrlimit(RLIMIT_AS, &limit);
        }
    });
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
    m_process->start(helper, arguments, QIODevice::ReadOnly);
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
    disconnect(this, &XlsReading::done, nullptr, nullptr);
    if (m_process) {
        m_process->disconnect(this);
        if (m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(1000);
        }
    }
}

SheetData XlsReading::takeSheet()
{
    return std::exchange(m_sheetData, SheetData{});
}

void XlsReading::takeOutput()
{
    if (m_finished || m_decoding)
        return;
    m_output += m_process->readAllStandardOutput();
    // No answer of a workbook comes near this; one that does is no answer.
    if (m_output.size() > XlsAnswerLimit)
        finish(false, XlsTooLargeText());
}

void XlsReading::whenFinished(int exitCode, int exitStatus)
{
    takeOutput();
    if (m_finished || m_decoding)
        return;
    m_timer->stop();
    if (exitStatus != QProcess::NormalExit || exitCode != 0)
        return finish(false, QStringLiteral("The file could not be read: the workbook reader stopped on it"));
    // An answer of millions of cells takes longer to read than the window
    // may wait: a thread of the pool reads it and makes the sheet's table,
    // and hands them to the event loop.
    m_decoding = true;
    auto result = std::make_shared<Decoded>();
    result->owner = this;
    QThreadPool::globalInstance()->start(
        [result, output = std::exchange(m_output, QByteArray()), sheet = m_sheet]() mutable {
            XlsAnswer answer;
            result->whole = ReadXlsAnswer(output, &answer);
            output = QByteArray();
            if (result->whole && answer.read && sheet >= 0 && size_t(sheet) < answer.book.sheets.size()) {
                result->sheet = SheetDataOf(answer.book.sheets[size_t(sheet)]);
                answer.book.sheets[size_t(sheet)].cells = {};
            }
            result->answer = std::move(answer);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [result] {
                    if (result->owner)
                        result->owner->decoded(*result);
                },
                Qt::QueuedConnection);
        });
}

void XlsReading::decoded(Decoded& result)
{
    m_decoding = false;
    if (m_finished)
        return;
    if (!result.whole)
        return finish(false, QStringLiteral("The file could not be read: the workbook reader gave no answer"));
    if (!result.answer.read)
        return finish(false, result.answer.error);
    m_answer = std::move(result.answer);
    m_sheetData = std::move(result.sheet);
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
    file.close();
    return new XlsReading(program, path, XlsNamesOnly, parent);
}

void XlsWorkbook::close()
{
    m_open = false;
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
    return new XlsReading(program, m_path, index, parent);
}

bool XlsWorkbook::FinishSheet(XlsReading& reading, SheetData* sheet, QString* error)
{
    if (!reading.succeeded())
        return Failed(error, reading.error());
    const int index = reading.sheet();
    if (index < 0 || size_t(index) >= reading.answer().book.sheets.size())
        return Failed(error, QStringLiteral("The workbook has no sheet %1").arg(index + 1));
    *sheet = reading.takeSheet();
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
