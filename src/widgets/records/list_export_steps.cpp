#include "widgets/records/list_export_steps.h"

#include "base/app/dialogs.h"
#include "base/records/export_file.h"
#include "base/records/list_export.h"
#include "base/records/report_output.h"
#include "widgets/app/app_context.h"
#include "widgets/app/command_ids.h"
#include "widgets/app/window_host.h"
#include "widgets/browse/grid_browse_view.h"
#include "widgets/records/client_list_source.h"

#include <QFileInfo>
#include <QPointer>

namespace {

struct FormatInfo {
    const char* name;
    const char* filter;
    const char* extension;
};

// Excel leaves the switch for the last return, which also gives the function a value on every
// path.
FormatInfo InfoOf(ListExport::Format format)
{
    switch (format) {
    case ListExport::Format::Csv: return {"CSV", "CSV Files (*.csv *.txt)", "csv"};
    case ListExport::Format::Html: return {"HTML", "HTML Files (*.html *.htm)", "html"};
    case ListExport::Format::Xml: return {"XML", "XML Files (*.xml)", "xml"};
    case ListExport::Format::Pdf: return {"PDF", "PDF Files (*.pdf)", "pdf"};
    case ListExport::Format::Excel: break;
    }
    return {"Excel", "Excel Files (*.xlsx)", "xlsx"};
}

const QString SaveTitle = QStringLiteral("Save Information");

} // namespace

ListExport::ListExport(AppContext& context, Dialogs& dialogs) : m_context(context), m_dialogs(dialogs) {}

QString ListExport::chooseFile(Format format)
{
    const FormatInfo info = InfoOf(format);
    QString path = m_dialogs.saveFileName(QString(), m_lastFile, QString::fromLatin1(info.filter));
    if (path.isEmpty())
        return QString();
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.isEmpty()) {
        if (!path.endsWith(QLatin1Char('.')))
            path += QLatin1Char('.');
        path += QString::fromLatin1(info.extension);
    } else if (format == Format::Excel && suffix.compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0) {
        // A workbook of today's format never goes under the old one's name.
        path += QLatin1Char('x');
    }
    m_lastFile = path;
    return path;
}

void ListExport::tellFailure(Format format, const QString& reason)
{
    QString text = QStringLiteral("Cant Save %1 File Please Try Again").arg(QString::fromLatin1(InfoOf(format).name));
    if (!reason.isEmpty())
        text += QStringLiteral("\r\n") + reason;
    m_dialogs.message(SaveTitle, text, DialogIcon::Critical);
}

ListExport::ListRows ListExport::RowsOf(GridBrowseView& grid)
{
    QPointer<GridBrowseView> list(&grid);
    return [list]() -> std::unique_ptr<ExportRows> {
        if (!list)
            return nullptr;
        return std::make_unique<ModelRows>(*list->model());
    };
}

ListExport::ListRows ListExport::ClientRows(AppContext& context)
{
    return [&context]() -> std::unique_ptr<ExportRows> {
        if (!context.shared.clientsList)
            return nullptr;
        return context.shared.clientsList->shownRows();
    };
}

void ListExport::csv(const ListRows& rows)
{
    const QString path = chooseFile(Format::Csv);
    if (path.isEmpty())
        return;
    const std::unique_ptr<ExportRows> table = rows();
    if (!table)
        return;
    QString error;
    if (!SaveWholeFile(
            path, [&](QIODevice& out, QString* e) { return WriteCsv(out, *table, e); }, &error))
        tellFailure(Format::Csv, error);
}

void ListExport::html(const ListRows& rows, const QString& pageTitle)
{
    const QString path = chooseFile(Format::Html);
    if (path.isEmpty())
        return;
    const std::unique_ptr<ExportRows> table = rows();
    if (!table)
        return;
    QString error;
    if (!AppendToFile(
            path,
            [&](QIODevice& out, bool newFile, QString* e) { return WriteHtml(out, *table, newFile, pageTitle, e); },
            &error))
        tellFailure(Format::Html, error);
}

void ListExport::xml()
{
    const QString path = chooseFile(Format::Xml);
    if (path.isEmpty() || m_context.shared.ExportSource != ExportOrigin::ClientsList)
        return;
    if (!m_context.shared.clientsList)
        m_context.host->dispatch(CommandId::Clients);
    if (!m_context.shared.clientsList)
        return;
    // The rows the list holds now: what CSV and HTML would write at this
    // moment, unfiltered, read from the list as they are written.
    const QPointer<ClientListSource> list = m_context.shared.clientsList;
    if (!list->holdsClients())
        return;
    const XmlClientSource clients = [list](const XmlClientVisitor& visit) { list->visitClients(visit); };
    QString error;
    if (SaveWholeFile(
            path, [&](QIODevice& out, QString* e) { return WriteClientXml(out, clients, e); }, &error)) {
        m_dialogs.message(SaveTitle, QStringLiteral("XML File Is Save To:\r\n") + path, DialogIcon::Information);
    } else {
        m_dialogs.message(SaveTitle, QStringLiteral("Cant Save XML File Please Try Again"), DialogIcon::Information);
    }
}

// Meant for Pdf and Excel: any format other than Pdf is written as an Excel workbook. The rows
// come from the query passed in, so what a grid shows has no influence on the result.
void ListExport::report(Format format, const Report::Layout& layout, const Report::Query& query)
{
    const QString path = chooseFile(format);
    if (path.isEmpty())
        return;
    const auto kind = format == Format::Pdf ? ReportOutput::FileKind::Pdf : ReportOutput::FileKind::Excel;
    QString error;
    if (!ReportOutput::WriteFile(*m_context.db, kind, path, layout, query, &error))
        tellFailure(format, error);
}
