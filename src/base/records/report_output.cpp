#include "base/records/report_output.h"

#include "base/app/dialogs.h"
#include "base/app/error_record.h"
#include "base/records/export_file.h"
#include "base/records/page_writer.h"
#include "base/records/report_excel.h"

#include <QPagedPaintDevice>

#include <memory>

namespace ReportOutput {

Report::Table ReadRows(DbConnection& db, const Report::Layout& layout, const Report::Query& query)
{
    if (!layout.hasData)
        return Report::Table{};
    return Report::ReadTable(db, query);
}

void Preview(Dialogs& dialogs, const Report::Layout& layout, const Report::Table& rows)
{
    struct Printed {
        Report::Layout layout;
        Report::Table rows;
    };
    auto printed = std::make_shared<Printed>(Printed{layout, rows});
    dialogs.printPreview(layout.title, [printed](QPagedPaintDevice& device) {
        return Report::PaintReport(device, printed->layout, printed->rows);
    });
}

bool WriteFile(DbConnection& db, FileKind kind, const QString& path, const Report::Layout& layout,
               const Report::Query& query, QString* error)
{
    if (kind == FileKind::Excel) {
        // The workbook takes its rows as they are read: none is held beyond
        // its own row.
        return SaveWholeFile(
            path,
            [&](QIODevice& out, QString* reason) {
                if (!layout.hasData)
                    return Report::WriteXlsx(out, layout, Report::Table{}, reason);
                std::unique_ptr<Report::RowCursor> rows;
                try {
                    rows = Report::OpenCursor(db, query);
                } catch (const AppError& failure) {
                    if (reason)
                        *reason = failure.record().description;
                    return false;
                }
                return Report::WriteXlsx(out, layout, *rows, reason);
            },
            error);
    }
    Report::Table rows;
    try {
        rows = ReadRows(db, layout, query);
    } catch (const AppError& failure) {
        if (error)
            *error = failure.record().description;
        return false;
    }
    return SaveWholeFile(
        path, [&](QIODevice& out, QString* reason) { return Report::WritePdf(out, layout, rows, reason); }, error);
}

} // namespace ReportOutput
