#pragma once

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

// An Excel 97-2003 workbook (.xls) open for reading; the file is released
// when the object is closed or goes away. Sheets are addressed by their
// position in the workbook; their names are only shown.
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
    // missing, unreadable or no .xls workbook; the object is then closed.
    bool open(const QString& path, QString* error = nullptr);
    bool isOpen() const { return m_handle != nullptr; }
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

private:
    const void* m_handle = nullptr;
    QString m_path;
    QStringList m_sheetNames;
};
