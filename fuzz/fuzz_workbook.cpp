// The workbook reader over the bytes of an .xls file: opened, and every
// sheet read. The reader takes a file, so each input is written to one first.

#include "base/records/xls_reader.h"
#include "fuzz_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    static const QString path = QDir(folder.path()).filePath(QStringLiteral("input.xls"));
    {
        QFile file(path);
        FuzzExpect(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the input file can be written");
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    XlsWorkbook workbook;
    QString error;
    if (!workbook.open(path, &error)) {
        FuzzExpect(!error.isEmpty(), "a workbook that cannot be opened says why");
        return 0;
    }
    for (int i = 0; i < workbook.sheetNames().size(); ++i) {
        SheetData sheet;
        if (workbook.readSheet(i, &sheet, &error)) {
            for (const QStringList& row : sheet.rows)
                FuzzExpect(row.size() == sheet.headings.size(), "every row has a text for each heading");
        }
    }
    return 0;
}
