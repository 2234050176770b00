#pragma once

// Helpers shared by the records tests: reading back PDFs and workbooks, and
// a device that stops taking bytes.

#include "support/process_memory.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QMap>
#include <QPdfWriter>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <functional>

class QPagedPaintDevice;

namespace RecordsTest {

inline QString WriteTemp(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// The text of each page of a PDF, laid out (pdftotext -layout).
inline QStringList PdfPages(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(60000))
        return {};
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QChar('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The pages a print preview shows: its painter run on a PDF, read back.
inline QStringList PreviewPages(const std::function<int(QPagedPaintDevice&)>& paint)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preview.pdf"));
    {
        QPdfWriter writer(path);
        writer.setResolution(1440);
        if (!paint || paint(writer) <= 0)
            return {};
    }
    return PdfPages(path);
}

inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// How far the process's resident memory rose above what it held when this
// was made: its peak since then (the kernel's peak is set back to now),
// less what it held then.
class MemoryRise {
public:
    MemoryRise()
    {
        ProcessMemory::ResetPeak();
        m_before = ProcessMemory::RssKb();
    }
    qint64 peakMb() const { return (ProcessMemory::PeakKb() - m_before) / 1024; }

private:
    qint64 m_before = 0;
};

// pdfinfo's "Page size:" line.
inline QString PdfPageSize(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {pdf});
    if (!process.waitForFinished(60000))
        return {};
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(QChar('\n'))) {
        if (line.startsWith(QStringLiteral("Page size:")))
            return line.mid(10).trimmed();
    }
    return {};
}

// One member of a zip file (an .xlsx), read with Debian's python3.
inline QByteArray ZipMember(const QString& zip, const QString& member)
{
    QProcess process;
    process.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))"),
         zip, member});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

// The cells of a worksheet's XML: "A1" -> text, and whether any cell holds
// a formula or a value that is not an inline string (a number).
struct SheetCells {
    QMap<QString, QString> text;
    bool formulas = false;
    bool numbers = false;
    QString at(const QString& cell) const { return text.value(cell); }
};

inline SheetCells ReadSheetXml(const QByteArray& xml)
{
    SheetCells cells;
    QXmlStreamReader reader(xml);
    QString cell;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (reader.name() == QLatin1String("c")) {
            cell = reader.attributes().value(QLatin1String("r")).toString();
        } else if (reader.name() == QLatin1String("f")) {
            cells.formulas = true;
        } else if (reader.name() == QLatin1String("v")) {
            cells.numbers = true;
        } else if (reader.name() == QLatin1String("t")) {
            cells.text[cell] += reader.readElementText();
        }
    }
    return cells;
}

// Takes `limit` bytes, then refuses every write.
class FailingDevice : public QIODevice {
public:
    explicit FailingDevice(qint64 limit) : m_limit(limit) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    QByteArray taken;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        const qint64 room = m_limit - taken.size();
        if (room <= 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        const qint64 n = std::min(room, length);
        taken.append(data, n);
        return n;
    }

private:
    qint64 m_limit;
};

} // namespace RecordsTest
