#pragma once

struct AppContext;

// Command ids of the ribbon, the quick-access bar and the application menu.
namespace CommandId {
enum : int {
    Groups = 100,
    Clients = 101,
    Message = 102,
    Inbox = 103,
    OutBox = 104,
    InterActive = 105,
    Setting = 106,
    History = 107,
    KeyWords = 108,
    WapPush = 109,
    SmsReminders = 110,
    SendSmsNow = 111,
    MessageTemplate = 112,
    Help = 113,
    VisitWebSite = 114,
    Exit = 116,
    ImportData = 117,
    Report = 118,
};
}

// Opens the window of a window command. Returns false for an id that opens
// no window (help, web site, exit, unknown ids, windows not built yet).
bool OpenWindowForCommand(int commandId, AppContext& context);
