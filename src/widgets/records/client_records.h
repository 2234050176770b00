#pragma once

struct AppContext;
class Dialogs;
class GridBrowseView;
class QString;

// What the clients window opens from its buttons: the previews of the client
// reports (shown through the clients window's dialogs), the export window
// over its list and the current client's message window.
namespace ClientRecords {

// "Print Clients List": every client in name order, whatever the list shows.
void PrintClientsList(AppContext& context, Dialogs& dialogs);
// "Print Group List": every client under its group's heading.
void PrintGroupList(AppContext& context, Dialogs& dialogs);
// "Print Client Form Data": the blank client form.
void PrintClientForm(AppContext& context, Dialogs& dialogs);
// Hands the clients window's list to the exports (AppContext::shared)
// for as long as that list lives.
void OfferClientsList(AppContext& context, GridBrowseView& clientsList);
// "Export Clients List": the exports take the clients list from now on,
// then the export window.
void ExportClientsList(AppContext& context);
// "Check Client Box": the message window of the client of that name and
// phone, as text taken at the click.
void ShowClientMessages(AppContext& context, const QString& name, const QString& phone);

} // namespace ClientRecords
