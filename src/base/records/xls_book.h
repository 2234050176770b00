#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

class QIODevice;

// Our own reader of Excel 97-2003 workbooks (.xls): the compound file that
// holds the workbook, and the workbook records that the client import needs
// (sheet names, texts, numbers, dates, and the result a formula last
// showed). It takes bytes and gives cells: it opens no file, starts no
// process and shows nothing. The program runs it in a helper process
// (xls_reader.h), so that a fault in reading a damaged file cannot take the
// program down; the fuzz targets call it directly.

// One cell that holds a value, as the sheet shows it.
struct XlsCell {
    int row = 0;    // 0-based, below 65,536
    int column = 0; // 0-based, below 256
    QString text;
};

struct XlsSheet {
    QString name;
    // The cells that hold a value, one per position, in the order the
    // workbook first stores them (a cell stored twice: the later value
    // counts).
    std::vector<XlsCell> cells;
    // The used range the sheet records (its DIMENSIONS): rows firstRow to
    // rowEnd - 1, columns firstColumn to columnEnd - 1; all 0 when it
    // records none, or none that fits a sheet.
    int firstRow = 0;
    int rowEnd = 0;
    int firstColumn = 0;
    int columnEnd = 0;
    // Cells whose text was longer than XlsCellTextLimit: only its first
    // XlsCellTextLimit characters are kept.
    int cutCells = 0;
};

struct XlsBook {
    // The worksheets in workbook order (chart, macro and module sheets are
    // left out); only the sheet asked for has its cells.
    std::vector<XlsSheet> sheets;
};

// The most characters a cell holds, as in the spreadsheet program itself; a
// longer text is cut (never within a surrogate pair).
constexpr int XlsCellTextLimit = 32767;
// The largest file read as a workbook: no Excel 97-2003 workbook of real
// clients comes near it.
constexpr qint64 XlsFileLimit = qint64(64) << 20;
// The largest answer of the reading helper (XlsAnswerSize).
constexpr qint64 XlsAnswerLimit = qint64(64) << 20;
// The reason given for a workbook over either limit.
QString XlsTooLargeText();

// Which sheets ReadXlsBook reads the cells of, besides a sheet's position.
constexpr int XlsEverySheet = -1;
constexpr int XlsNamesOnly = -2;

// Reads the workbook in bytes: the names of its worksheets, and the cells of
// the worksheet at position sheet (of every one with XlsEverySheet, of none
// with XlsNamesOnly). Texts of cells, numbers as XlsNumberText writes them,
// numbers formatted as dates as "yyyy-MM-dd" (times "HH:mm:ss", both
// "yyyy-MM-dd HH:mm:ss"), TRUE and FALSE; a formula cell gives the result it
// last showed; an error value gives no cell. False, with the reason in error
// (a sentence for the operator), when the bytes are no Excel 97-2003
// workbook, the workbook is protected by a password or damaged (a chain of
// its sectors that runs in a circle among them), the sheet asked for does not
// exist, or its cells would make an answer over XlsAnswerLimit
// (XlsTooLargeText); book is then left as it was. Never throws.
bool ReadXlsBook(const QByteArray& bytes, XlsBook* book, QString* error = nullptr, int sheet = XlsEverySheet);

// A number as text, as the sheet shows it in its general form: a whole
// number without decimals or exponent ("447700900123"), beyond 2^53 with
// only the digits the stored number holds and zeros after them; another
// number in its shortest exact form ("3.25").
QString XlsNumberText(double value);

// What the reading helper process answers: whether it read the workbook,
// the reason when not, and the book. Written with WriteXlsAnswer, read back
// with ReadXlsAnswer, which returns false when the bytes are no whole answer.
// Each sheet's texts are written once however many cells hold them (the
// cells name them), and read back shared, so an answer takes no more memory
// than the workbook's own texts.
struct XlsAnswer {
    bool read = false;
    QString error;
    XlsBook book;
};
bool WriteXlsAnswer(QIODevice& out, const XlsAnswer& answer);
bool ReadXlsAnswer(const QByteArray& bytes, XlsAnswer* answer);
// The bytes WriteXlsAnswer writes for this answer.
qint64 XlsAnswerSize(const XlsAnswer& answer);
