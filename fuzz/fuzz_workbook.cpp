// The workbook reader over the bytes of an .xls file, in this process: its
// sheet names, and the cells of every sheet.

#include "base/records/xls_book.h"
#include "fuzz_support.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    XlsBook book;
    QString error;
    if (!ReadXlsBook(FuzzBytes(data, size), &book, &error)) {
        FuzzExpect(!error.isEmpty(), "a workbook that cannot be read says why");
        return 0;
    }
    for (const XlsSheet& sheet : book.sheets) {
        for (const XlsCell& cell : sheet.cells) {
            FuzzExpect(cell.row >= 0 && cell.row < 65536 && cell.column >= 0 && cell.column < 256,
                       "every cell stands within the sheet");
            FuzzExpect(!cell.text.isEmpty(), "a cell that holds no value is not listed");
        }
    }
    // What the helper process answers reads back whole.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    XlsAnswer answer{true, QString(), book};
    FuzzExpect(WriteXlsAnswer(out, answer), "the answer can be written");
    XlsAnswer back;
    FuzzExpect(ReadXlsAnswer(out.data(), &back) && back.book.sheets.size() == book.sheets.size(),
               "the answer reads back");
    return 0;
}
