#include "shell/commands.h"

#include "widgets/app/app_context.h"
#include "widgets/app/window_open.h"
#include "widgets/compose/reminder_composer.h"
#include "widgets/compose/sms_composer.h"
#include "widgets/compose/template_window.h"
#include "widgets/compose/wap_composer.h"
#include "widgets/contacts/clients_window.h"
#include "widgets/contacts/groups_window.h"
#include "widgets/device/device_settings_window.h"
#include "widgets/inbox/inbox_window.h"
#include "widgets/inbox/interactive_window.h"
#include "widgets/inbox/keyword_editor_window.h"
#include "widgets/outbox/outbox_window.h"
#include "widgets/outbox/quick_send_window.h"
#include "widgets/records/history_window.h"
#include "widgets/records/import_window.h"
#include "widgets/records/outbox_report_window.h"

bool OpenWindowForCommand(int commandId, AppContext& context)
{
    switch (commandId) {
    case CommandId::Setting: OpenWindow<DeviceSettingsWindow>(context, WindowFrame::ChildNoCloseBox); return true;
    case CommandId::Groups: OpenWindow<GroupsWindow>(context, WindowFrame::Child); return true;
    case CommandId::Clients: OpenWindow<ClientsWindow>(context, WindowFrame::Child); return true;
    case CommandId::Inbox: OpenWindow<InboxWindow>(context, WindowFrame::ChildNoCloseBox); return true;
    case CommandId::OutBox: OpenWindow<OutboxWindow>(context, WindowFrame::ChildNoCloseBox); return true;
    case CommandId::SendSmsNow: QuickSendWindow::OpenModal(context); return true;
    case CommandId::Message: OpenWindow<SmsComposerWindow>(context, WindowFrame::Child); return true;
    case CommandId::InterActive: OpenWindow<InteractiveWindow>(context, WindowFrame::ChildNoCloseBox); return true;
    case CommandId::MessageTemplate: OpenWindow<TemplateWindow>(context, WindowFrame::Child); return true;
    case CommandId::SmsReminders: OpenWindow<ReminderComposerWindow>(context, WindowFrame::Child); return true;
    case CommandId::WapPush: OpenWindow<WapComposerWindow>(context, WindowFrame::Child); return true;
    case CommandId::History: OpenWindow<HistoryWindow>(context, WindowFrame::Child); return true;
    case CommandId::ImportData: OpenWindow<ImportWindow>(context, WindowFrame::Child); return true;
    case CommandId::Report: OpenWindow<OutboxReportWindow>(context, WindowFrame::Child); return true;
    case CommandId::KeyWords: OpenWindow<KeywordEditorWindow>(context, WindowFrame::ChildNoCloseBox); return true;
    default: break;
    }
    return false;
}
