#pragma once

// Command ids of the ribbon, the quick-access bar and the application menu.
// A window that opens another asks WindowHost::dispatch with one of them;
// only the shell's command table knows which window each id opens.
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
