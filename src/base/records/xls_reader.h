#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// A worksheet's cells as text: its first row gives the column names, the
// rows below it are the data rows.
struct SheetData {
    // The first row's texts; an empty one is named "F" and the column's
    // 1-based position ("F3").
    QStringList headings;
    // Each row below the first, as many texts as there are headings; an
    // empty cell is an empty text.
    std::vector<QStringList> rows;
};

// An Excel 97-2003 workbook (.xls) open for reading. Opening takes a copy of
// the file, so the file is never held open; sheets are addressed by their
// position in the workbook; their names are only shown.
//
// The workbook is read by a helper process of the program (ReaderProgram(),
// which runs ReadXlsBook of xls_book.h), so a workbook whose reading fails
// in any way, crashes or hangs gives a reason, never a crash of the program.
class XlsWorkbook {
public:
    XlsWorkbook() = default;
    ~XlsWorkbook();
    XlsWorkbook(XlsWorkbook&& other) noexcept;
    XlsWorkbook& operator=(XlsWorkbook&& other) noexcept;
    XlsWorkbook(const XlsWorkbook&) = delete;
    XlsWorkbook& operator=(const XlsWorkbook&) = delete;

    // Opens a workbook and reads its sheet names (a workbook already open
    // is closed first). False, with the reason in error, when the file is
    // missing, unreadable or no .xls workbook, or could not be read; the
    // object is then closed.
    bool open(const QString& path, QString* error = nullptr);
    bool isOpen() const { return m_open; }
    void close();
    QString path() const { return m_path; }

    // The worksheets' names in workbook order.
    QStringList sheetNames() const { return m_sheetNames; }

    // Reads the sheet at this position. False, with the reason in error,
    // when it cannot be read.
    bool readSheet(int index, SheetData* sheet, QString* error = nullptr);

    // A number cell as text: a whole number without decimals or exponent
    // ("447700900123"), another in its shortest exact form ("3.25").
    static QString NumberText(double value);

    // The helper program that reads workbooks, and how long one reading may
    // take before it counts as hung (the helper is then stopped).
    struct ReaderProgram {
        QString path;
        int timeLimitMs = 30000;
    };
    // By default pellora_xls_reader in the program's own folder, 30 seconds.
    static ReaderProgram Reader();
    // Another helper (tests); an empty path goes back to the default.
    static void SetReader(const ReaderProgram& program);

private:
    bool m_open = false;
    QByteArray m_bytes;
    QString m_path;
    QStringList m_sheetNames;
};
