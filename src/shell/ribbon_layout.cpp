/*
 * Holds the main ribbon's content as data and looks up captions in it. Captions are stored once,
 * in the command list; the tabs, the quick-access bar and the menu name commands by id only. A new
 * command therefore needs an entry in the command list as well as its id in each place that shall
 * show it.
 */
#include "shell/ribbon_layout.h"

#include "shell/commands.h"

// Searches in list order, so the first entry wins if an id appears twice. An unknown id gives an
// empty string, not an error.
QString RibbonLayout::caption(int id) const
{
    for (const RibbonCommand& command : commands) {
        if (command.id == id)
            return command.caption;
    }
    return QString();
}

const RibbonLayout& MainRibbonLayout()
{
    using namespace CommandId;
    // Built at the first call and shared by later ones, so the returned reference stays valid for
    // the run. The braces follow the field order of RibbonLayout: commands, tabs, quick access,
    // application menu. ImportData and Report appear only in the first tab.
    static const RibbonLayout layout{
        {
            {Groups, QStringLiteral("Groups")},
            {Clients, QStringLiteral("Clients")},
            {Message, QStringLiteral("Message")},
            {Inbox, QStringLiteral("Inbox")},
            {OutBox, QStringLiteral("OutBox")},
            {InterActive, QStringLiteral("InterActive")},
            {Setting, QStringLiteral("Setting")},
            {History, QStringLiteral("History")},
            {KeyWords, QStringLiteral("Key Words")},
            {WapPush, QStringLiteral("WapPush")},
            {SmsReminders, QStringLiteral("SMS Reminders")},
            {SendSmsNow, QStringLiteral("Send SMS Now")},
            {MessageTemplate, QStringLiteral("Message Template")},
            {ImportData, QStringLiteral("Import Data")},
            {Report, QStringLiteral("Report")},
            {Help, QStringLiteral("Help")},
            {VisitWebSite, QStringLiteral("Visit Web Site")},
            {Exit, QStringLiteral("Exit")},
        },
        {
            {QStringLiteral("&Main"),
             1,
             QStringLiteral("Main"),
             2,
             {Groups, Clients, Message, Inbox, OutBox, InterActive, Setting, History, KeyWords, WapPush, SmsReminders,
              SendSmsNow, MessageTemplate, ImportData, Report}},
            {QStringLiteral("&Help"), 5, QStringLiteral("Help"), 6, {Help, VisitWebSite}},
            {QStringLiteral("&Exit"), 7, QStringLiteral("Exit"), 9, {Exit}},
        },
        {Groups, Clients, Message, OutBox},
        {Groups, Clients, Message, Inbox, OutBox, InterActive, Setting, History, KeyWords, WapPush, SmsReminders,
         SendSmsNow, MessageTemplate},
    };
    return layout;
}
