// The workbook reader over the bytes of an .xls file, in this process, as
// the helper runs it: the sheet names, then each of the first sheets on its
// own. Besides not crashing, it keeps the reader's bounds: each cell once,
// within the sheet and within a cell's length, and an answer that stays
// within a fixed multiple of the workbook's bytes (a shared text is answered
// once, however many cells name it).

#include "base/records/xls_book.h"
#include "base/records/xls_reader.h"
#include "fuzz_support.h"

#include <QBuffer>
#include <QSet>

#include <algorithm>

namespace {

// What one byte of a workbook may come to in an answer: a number of six
// bytes (a value of a MULRK record) answered as a cell and a text of its own
// of up to 24 characters.
constexpr qint64 AnswerBytesPerByte = 12;
constexpr qint64 AnswerOverhead = 4096;
// Sheets read each on its own: enough for every path, few enough that a
// workbook naming one sheet many times is not read many times over.
constexpr int SheetsRead = 4;

void CheckAnswer(const XlsAnswer& answer, qsizetype inputSize)
{
    const qint64 size = XlsAnswerSize(answer);
    FuzzExpect(size <= AnswerBytesPerByte * inputSize + AnswerOverhead,
               "the answer stays within a fixed multiple of the workbook");
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    FuzzExpect(WriteXlsAnswer(out, answer), "the answer can be written");
    FuzzExpect(out.size() == size, "the answer is as large as said");
    XlsAnswer back;
    FuzzExpect(ReadXlsAnswer(out.data(), &back) && back.book.sheets.size() == answer.book.sheets.size(),
               "the answer reads back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzBytes(data, size);
    XlsBook names;
    QString error;
    if (!ReadXlsBook(bytes, &names, &error, XlsNamesOnly)) {
        FuzzExpect(!error.isEmpty(), "a workbook that cannot be read says why");
        return 0;
    }
    CheckAnswer(XlsAnswer{true, QString(), names}, bytes.size());
    const int sheets = std::min<int>(int(names.sheets.size()), SheetsRead);
    for (int s = 0; s < sheets; ++s) {
        XlsBook book;
        if (!ReadXlsBook(bytes, &book, &error, s)) {
            FuzzExpect(!error.isEmpty(), "a sheet that cannot be read says why");
            continue;
        }
        const XlsSheet& sheet = book.sheets[size_t(s)];
        QSet<quint32> positions;
        for (const XlsCell& cell : sheet.cells) {
            FuzzExpect(cell.row >= 0 && cell.row < 65536 && cell.column >= 0 && cell.column < 256,
                       "every cell stands within the sheet");
            FuzzExpect(!cell.text.isEmpty(), "a cell that holds no value is not listed");
            FuzzExpect(cell.text.size() <= XlsCellTextLimit, "a cell holds no more than a cell's length");
            const quint32 position = quint32(cell.row) << 8 | quint32(cell.column);
            FuzzExpect(!positions.contains(position), "each position holds one cell");
            positions.insert(position);
        }
        FuzzExpect(sheet.cutCells >= 0 && size_t(sheet.cutCells) <= sheet.cells.size(), "cut cells are cells");
        CheckAnswer(XlsAnswer{true, QString(), book}, bytes.size());

        // The table the program makes of it holds the cells, no more.
        const SheetData table = SheetDataOf(sheet);
        FuzzExpect(table.rowCount() < 65536 && table.headings.size() <= 256, "the table fits a sheet");
        FuzzExpect(table.cellCount() <= sheet.cells.size(), "the table holds the sheet's cells only");
    }
    return 0;
}
