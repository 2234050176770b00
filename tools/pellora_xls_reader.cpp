// The program's workbook reader: reads an Excel 97-2003 workbook given on
// its standard input and writes what it holds to its standard output, as
// XlsAnswer (base/records/xls_book.h). The program runs it for every
// workbook it opens, so that a fault in reading a damaged file ends this
// process only.
//
//   pellora_xls_reader names      the worksheets' names
//   pellora_xls_reader sheet N    the names and the cells of sheet N (0-based)

#include "base/records/xls_book.h"

#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    int sheet = XlsNamesOnly;
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    bool ok = mode == "names" && argc == 2;
    if (mode == "sheet" && argc == 3) {
        sheet = QByteArray(argv[2]).toInt(&ok);
        ok = ok && sheet >= 0;
    }
    if (!ok) {
        std::fprintf(stderr, "usage: pellora_xls_reader names | sheet N  (the workbook on standard input)\n");
        return 2;
    }
    QFile in;
    QFile out;
    if (!in.open(stdin, QIODevice::ReadOnly) || !out.open(stdout, QIODevice::WriteOnly))
        return 1;
    XlsAnswer answer;
    answer.read = ReadXlsBook(in.readAll(), &answer.book, &answer.error, sheet);
    return WriteXlsAnswer(out, answer) && out.flush() ? 0 : 1;
}
