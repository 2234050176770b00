#pragma once

#include "base/records/report_data.h"
#include "base/records/report_layout.h"

#include <QString>

#include <functional>
#include <memory>

struct AppContext;
class ExportRows;
class Dialogs;
class GridBrowseView;

// The export steps that the export window and the outbox report window
// share: the save-file dialog (cancelling it ends the export, and the next
// one starts at the file last chosen in the same window), then the file of
// the format. A file that cannot be written is told with a box; CSV, PDF and
// Excel files are written whole or not at all.
class ListExport {
public:
    enum class Format { Csv, Html, Xml, Pdf, Excel };

    // Its boxes go through the dialogs of the window it exports for.
    ListExport(AppContext& context, Dialogs& dialogs);

    // The file step: the chosen path with the format's extension added when
    // it has none (an Excel workbook always ends in .xlsx), or empty when the
    // dialog was cancelled.
    QString chooseFile(Format format);
    QString lastFile() const { return m_lastFile; }

    // The rows a CSV or HTML export writes, taken once the file is chosen
    // and read from the list as they are written; none (nothing is written,
    // and nothing said) when there is no list.
    using ListRows = std::function<std::unique_ptr<ExportRows>()>;
    // A grid's rows as it shows them (after its filter).
    static ListRows RowsOf(GridBrowseView& grid);
    // The clients window's list as it shows it, while that window is open.
    static ListRows ClientRows(AppContext& context);

    // The rows as CSV.
    void csv(const ListRows& rows);
    // The rows as an HTML table appended to the file; pageTitle names a new
    // file's page.
    void html(const ListRows& rows, const QString& pageTitle);
    // Every client the clients window's list holds, in its order (whatever
    // its filter), as the client-list document; the clients window is
    // opened first when it is not open. Only once the exports take the
    // clients list (ExportSource). Tells the saved path, or that the file
    // could not be saved.
    void xml();
    // A report over its query's rows, as PDF or Excel: the report read as
    // its print preview reads it, never a list's rows, so that the file is
    // the printed report on pages or in a workbook.
    void report(Format format, const Report::Layout& layout, const Report::Query& query);

private:
    void tellFailure(Format format, const QString& reason);

    AppContext& m_context;
    Dialogs& m_dialogs;
    QString m_lastFile;
};
