// The program's workbook reader: reads an Excel 97-2003 workbook given on
// its standard input and writes what it holds to its standard output, as
// XlsAnswer (base/records/xls_book.h). The program runs it for every
// workbook it opens, under a limit of its address space, so that a fault in
// reading a damaged file, or a file that would take more memory than any
// real workbook, ends this process only.
//
//   pellora_xls_reader names      the worksheets' names
//   pellora_xls_reader sheet N    the names and the cells of sheet N (0-based)
//
// A workbook over XlsFileLimit, or whose answer would be over
// XlsAnswerLimit, is answered with XlsTooLargeText.

#include "base/records/xls_book.h"

#include <QFile>

#include <cstdio>
#include <new>

namespace {

// Standard input, up to one byte past the limit (which tells that it is over).
QByteArray ReadInput(QFile& in)
{
    QByteArray bytes;
    while (bytes.size() <= XlsFileLimit) {
        const QByteArray chunk = in.read(std::min<qint64>(qint64(1) << 20, XlsFileLimit + 1 - bytes.size()));
        if (chunk.isEmpty())
            break;
        bytes += chunk;
    }
    return bytes;
}

XlsAnswer Read(QFile& in, int sheet)
{
    XlsAnswer answer;
    const QByteArray bytes = ReadInput(in);
    if (bytes.size() > XlsFileLimit) {
        answer.error = XlsTooLargeText();
        return answer;
    }
    answer.read = ReadXlsBook(bytes, &answer.book, &answer.error, sheet);
    if (answer.read && XlsAnswerSize(answer) > XlsAnswerLimit)
        answer = XlsAnswer{false, XlsTooLargeText(), {}};
    return answer;
}

} // namespace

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
    try {
        answer = Read(in, sheet);
    } catch (const std::bad_alloc&) {
        // Past the address space the program allows: what was read is
        // given back, and the answer needs little.
        answer = XlsAnswer{false, XlsTooLargeText(), {}};
    }
    return WriteXlsAnswer(out, answer) && out.flush() ? 0 : 1;
}
