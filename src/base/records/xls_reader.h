#pragma once

#include "base/records/xls_book.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

class QProcess;
class QTimer;

// A worksheet's table as text: the sheet's used range, whose first row
// gives the column names and whose rows below it are the data rows. Only
// the cells that hold a value are held (a row of two values holds two,
// whatever the range's width), each as its column and the number of its
// text; a text is held once however many cells hold it.
class SheetData {
public:
    // The first row's texts, one per column of the range; an empty one is
    // named "F" and the column's 1-based position in the range ("F3").
    QStringList headings;
    // Where the range starts in the sheet (0-based): its heading row and its
    // first column, the one imported as the name.
    int firstRow = 0;
    int firstColumn = 0;
    // Cells whose text was cut to XlsCellTextLimit characters.
    int cutCells = 0;

    // The data rows (the rows of the range below its first).
    size_t rowCount() const { return m_rowStarts.empty() ? 0 : m_rowStarts.size() - 1; }
    // The text of a data row's cell by its column in the range; empty when
    // the cell holds nothing.
    QString cell(size_t row, int column) const;
    // A whole data row, one text per heading.
    QStringList row(size_t row) const;
    // The cells of the data rows that hold a value.
    size_t cellCount() const { return m_cells.size(); }

    // Building: the texts, each once (returns its number); rows in order,
    // and in each row its cells by column.
    quint32 addText(const QString& text);
    void addRow();
    void addCell(int column, quint32 text);

private:
    struct Cell {
        quint32 column;
        quint32 text;
    };
    std::vector<QString> m_texts;
    std::vector<Cell> m_cells;
    std::vector<quint32> m_rowStarts; // where each row's cells start in m_cells, and the end
};

// The table of one sheet of the reading helper's answer: the sheet's used
// range as it records it, widened to every cell that holds a value.
SheetData SheetDataOf(const XlsSheet& sheet);

// The helper program that reads workbooks, and how long one reading may
// take before it counts as hung (the helper is then stopped).
struct XlsReaderProgram {
    // Empty: pellora_xls_reader in the program's own folder.
    QString path;
    int timeLimitMs = 30000;
    // The address space the helper may take; past it the workbook is too
    // large to be read.
    qint64 memoryLimit = qint64(1) << 30;
};

// One reading of a workbook by the helper process: started when made, it
// never waits on the caller's thread. The helper reads the file itself (as
// its standard input), its answer is taken as it comes, refused past
// XlsAnswerLimit, and made into the sheet's table on a thread of the pool;
// done() is signalled once, from the event loop, when that is ready or the
// reading failed (the helper could not start, stopped, took too long or
// answered nothing whole). Destroying the reading, or cancel(), ends the
// helper.
class XlsReading : public QObject {
    Q_OBJECT
public:
    // A reading of the names (sheet XlsNamesOnly) or of one sheet's cells.
    XlsReading(const XlsReaderProgram& program, const QString& path, int sheet, QObject* parent = nullptr);
    // A reading that has failed already, with this reason (a file that
    // could not be read); done() comes all the same.
    XlsReading(const QString& path, const QString& error, QObject* parent = nullptr);
    ~XlsReading() override;

    QString path() const { return m_path; }
    int sheet() const { return m_sheet; }

    bool finished() const { return m_finished; }
    // After done(): whether the helper read the workbook, and its answer (the
    // sheet names; the sheet read is in takeSheet()) or the reason it was
    // not read.
    bool succeeded() const { return m_succeeded; }
    const XlsAnswer& answer() const { return m_answer; }
    QString error() const { return m_error; }
    // The table of the sheet read, once (a reading of the names has none).
    SheetData takeSheet();

    // Ends the helper; done() is not signalled.
    void cancel();
    // Waits for done() in an event loop of its own: for tools and tests,
    // never for a window.
    void waitForDone();

signals:
    void done();

private:
    struct Decoded;
    void takeOutput();
    void finish(bool succeeded, const QString& error);
    void whenFinished(int exitCode, int exitStatus);
    void decoded(Decoded& result);

    QString m_path;
    int m_sheet;
    int m_timeLimitMs = 0;
    QProcess* m_process = nullptr;
    QTimer* m_timer = nullptr;
    QByteArray m_output;
    bool m_decoding = false;
    bool m_finished = false;
    bool m_succeeded = false;
    XlsAnswer m_answer;
    SheetData m_sheetData;
    QString m_error;
};

// An Excel 97-2003 workbook (.xls) open for reading. The program itself
// never reads the file: the helper reads it for the names and again for
// each sheet, and holds it open only while it reads (a file over
// XlsFileLimit is refused before it is read); sheets are addressed by their
// position in the workbook; their names are only shown.
//
// The workbook is read by a helper process of the program (XlsReaderProgram,
// which runs ReadXlsBook of xls_book.h), so a workbook whose reading fails
// in any way, crashes or hangs gives a reason, never a crash of the program.
// A window reads through StartOpen/finishOpen and startSheet/FinishSheet,
// which leave its event loop running; open and readSheet wait.
class XlsWorkbook {
public:
    XlsWorkbook() = default;

    // Starts opening the workbook at path: the helper reads its sheet names.
    // Once the reading is done, finishOpen takes it.
    static XlsReading* StartOpen(const QString& path, const XlsReaderProgram& program, QObject* parent = nullptr);
    // Opens the workbook the reading read (a workbook already open is closed
    // first). False, with the reason in error, when the file is missing,
    // unreadable, too large or no .xls workbook, or could not be read; the
    // object is then closed.
    bool finishOpen(const XlsReading& reading, QString* error = nullptr);
    // The same, waiting for the helper.
    bool open(const QString& path, QString* error = nullptr, const XlsReaderProgram& program = {});

    bool isOpen() const { return m_open; }
    void close();
    QString path() const { return m_path; }

    // The worksheets' names in workbook order.
    QStringList sheetNames() const { return m_sheetNames; }

    // Starts reading the sheet at this position; FinishSheet takes the
    // reading once done. Null, with the reason in error, when there is no
    // such sheet.
    XlsReading* startSheet(int index, const XlsReaderProgram& program, QObject* parent = nullptr,
                           QString* error = nullptr) const;
    // The sheet the reading read. False, with the reason in error, when it
    // could not be read.
    static bool FinishSheet(XlsReading& reading, SheetData* sheet, QString* error = nullptr);
    // The same, waiting for the helper.
    bool readSheet(int index, SheetData* sheet, QString* error = nullptr, const XlsReaderProgram& program = {});

    // A number cell as text: a whole number without decimals or exponent
    // ("447700900123"), another in its shortest exact form ("3.25").
    static QString NumberText(double value);

private:
    bool m_open = false;
    QString m_path;
    QStringList m_sheetNames;
};
