#include "widgets/records/client_records.h"

#include "base/app/product.h"
#include "base/records/report_output.h"
#include "base/records/report_queries.h"
#include "widgets/app/app_context.h"
#include "widgets/app/window_open.h"
#include "widgets/browse/grid_browse_view.h"
#include "widgets/records/client_list_source.h"
#include "widgets/records/client_messages_window.h"
#include "widgets/records/export_window.h"

namespace ClientRecords {

namespace {

void Preview(AppContext& context, Dialogs& dialogs, const Report::Layout& layout, const Report::Query& query)
{
    try {
        ReportOutput::Preview(dialogs, layout, ReportOutput::ReadRows(*context.db, layout, query));
    } catch (const AppError&) {
        // A report that cannot read its rows is not shown.
    }
}

} // namespace

void PrintClientsList(AppContext& context, Dialogs& dialogs)
{
    Preview(context, dialogs, Report::Report1(), ReportQueries::ClientsByName());
}

void PrintGroupList(AppContext& context, Dialogs& dialogs)
{
    Preview(context, dialogs, Report::Report2(), ReportQueries::ClientsByGroup());
}

void PrintClientForm(AppContext& context, Dialogs& dialogs)
{
    Preview(context, dialogs, Report::FillForm(AppTitle()), Report::Query{});
}

void OfferClientsList(AppContext& context, GridBrowseView& clientsList)
{
    context.shared.clientsList = new ClientListSource(clientsList, &clientsList);
}

void ExportClientsList(AppContext& context)
{
    context.shared.ExportSource = ExportOrigin::ClientsList;
    OpenWindow<ExportWindow>(context, WindowFrame::Child);
}

void ShowClientMessages(AppContext& context, const QString& name, const QString& phone)
{
    ClientMessagesWindow::OpenFor(context, {name, phone});
}

} // namespace ClientRecords
