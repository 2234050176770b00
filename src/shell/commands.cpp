#include "shell/commands.h"

#include "widgets/app/app_context.h"
#include "widgets/app/window_open.h"
#include "widgets/compose/reminder_composer.h"
#include "widgets/compose/sms_composer.h"
#include "widgets/compose/template_window.h"
#include "widgets/compose/wap_composer.h"
#include "widgets/contacts/clients_window.h"
#include "widgets/contacts/groups_window.h"
#include "widgets/device/settings_window.h"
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
    case CommandId::Setting: OpenWindow<Conn3>(context, WindowFrame::ChildNoCloseBox); return true;
    case CommandId::Groups: OpenWindow<Data1>(context, WindowFrame::Child); return true;
    case CommandId::Clients: OpenWindow<ClientsData>(context, WindowFrame::Child); return true;
    case CommandId::Inbox: OpenWindow<InBox1>(context, WindowFrame::ChildNoCloseBox); return true;
    case CommandId::OutBox: OpenWindow<OutBox1>(context, WindowFrame::ChildNoCloseBox); return true;
    case CommandId::SendSmsNow: SendSMSonly::OpenModal(context); return true;
    case CommandId::Message: OpenWindow<MakeSMS1>(context, WindowFrame::Child); return true;
    case CommandId::InterActive: OpenWindow<ResponceSMS>(context, WindowFrame::ChildNoCloseBox); return true;
    case CommandId::MessageTemplate: OpenWindow<NoteTemplate>(context, WindowFrame::Child); return true;
    case CommandId::SmsReminders: OpenWindow<MakeSMS2>(context, WindowFrame::Child); return true;
    case CommandId::WapPush: OpenWindow<MakeWap>(context, WindowFrame::Child); return true;
    case CommandId::History: OpenWindow<ShowHistory>(context, WindowFrame::Child); return true;
    case CommandId::ImportData: OpenWindow<frmImportback>(context, WindowFrame::Child); return true;
    case CommandId::Report: OpenWindow<ReportFrm>(context, WindowFrame::Child); return true;
    case CommandId::KeyWords: OpenWindow<ResponceData>(context, WindowFrame::ChildNoCloseBox); return true;
    default: break;
    }
    return false;
}
