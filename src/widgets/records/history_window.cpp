#include "widgets/records/history_window.h"

#include "base/app/dialogs.h"
#include "base/app/twips.h"
#include "base/browse/delete_questions.h"
#include "base/browse/rowset.h"
#include "base/data/outbox_queue.h"
#include "base/data/reply_queue.h"
#include "widgets/app/form_controls.h"
#include "widgets/app/window_look.h"
#include "widgets/browse/grid_browse_view.h"
#include "widgets/browse/grid_print.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTableView>

using namespace FormControls;

namespace {

GridBrowseView* HistoryList(Dialogs& dialogs, RowSet& rows, QWidget* box, const QVector<GridColumn>& columns,
                            const QString& accessibleName)
{
    GridBrowseConfig config;
    config.columns = columns;
    config.look = GridBrowseConfig::Look::Basic;
    config.navigator = false;
    config.accessibleName = accessibleName;
    auto* list = new GridBrowseView(dialogs, rows, config, box);
    list->setGeometry(TwipsToPixelRect(120, 1020, 10440, 1980));
    const double widths[] = {2000, 1700, 3900, 2500};
    for (int c = 0; c < 4; ++c)
        list->grid()->setColumnWidth(c, TwipsToPixels(widths[c]));
    return list;
}

} // namespace

HistoryWindow::HistoryWindow(AppContext& context, QWidget* parent) : PelloraWindow(context, parent)
{
    setObjectName(QLatin1String(FormName));
    setWindowTitle(QStringLiteral("SMS History"));
    setClientSizeTwips(10905, 6600);

    m_outboxRows = new RowSet(*context.db, this);
    m_outboxRows->setTable(OutboxQueue::HistoryList());
    m_replyRows = new RowSet(*context.db, this);
    m_replyRows->setTable(ReplyQueue::HistoryList());
    SuppressDataControlError(*m_outboxRows);
    SuppressDataControlError(*m_replyRows);

    auto* outboxBox = Make<QGroupBox>(this, "GroupBox1", TwipsToPixelRect(60, 120, 10755, 3135));
    outboxBox->setTitle(QStringLiteral("OutBox History"));
    auto* clearOutbox = Button(outboxBox, ClearOutboxHistoryButton, QStringLiteral("Clear History"),
                               TwipsToPixelRect(120, 360, 2535, 615));
    auto* printOutbox = Button(outboxBox, PrintOutboxHistoryButton, QStringLiteral("Print"),
                               TwipsToPixelRect(2700, 360, 2535, 615));
    auto* close = Button(outboxBox, CloseButton, QStringLiteral("Close"), TwipsToPixelRect(5280, 360, 2475, 615));
    m_outboxList = HistoryList(dialogs(), *m_outboxRows, outboxBox,
                               {{QStringLiteral("Name"), OutboxQueue::Name},
                                {QStringLiteral("Phone"), OutboxQueue::Phone},
                                {QStringLiteral("Message"), OutboxQueue::Message},
                                {QStringLiteral("Send Date"), OutboxQueue::SentAt}},
                               QStringLiteral("Outbox history"));
    m_outboxList->setObjectName(QStringLiteral("TDBGrid1"));

    auto* replyBox = Make<QGroupBox>(this, "GroupBox2", TwipsToPixelRect(60, 3300, 10755, 3195));
    replyBox->setTitle(QStringLiteral("SMS Responce History"));
    auto* clearReplies = Button(replyBox, ClearReplyHistoryButton, QStringLiteral("Clear History"),
                                TwipsToPixelRect(120, 360, 2535, 615));
    auto* printReplies = Button(replyBox, PrintReplyHistoryButton, QStringLiteral("Print"),
                                TwipsToPixelRect(2700, 360, 2535, 615));
    // The reply that was sent, not the message received.
    m_replyList = HistoryList(dialogs(), *m_replyRows, replyBox,
                              {{QStringLiteral("Name"), ReplyQueue::Name},
                               {QStringLiteral("Phone"), ReplyQueue::Phone},
                               {QStringLiteral("Message"), ReplyQueue::Reply},
                               {QStringLiteral("Send Date"), ReplyQueue::SentAt}},
                              QStringLiteral("Reply history"));
    m_replyList->setObjectName(QStringLiteral("TDBGrid2"));

    connect(clearOutbox, &QPushButton::clicked, this, [this] {
        clearHistory(*m_outboxRows, DeleteQuestionText::ClearOutboxHistory, OutboxQueue::DeleteHistory);
    });
    connect(clearReplies, &QPushButton::clicked, this,
            [this] { clearHistory(*m_replyRows, DeleteQuestionText::ClearReplyHistory, ReplyQueue::DeleteHistory); });
    connect(printOutbox, &QPushButton::clicked, this,
            [this] { GridPrintPreview(*m_outboxList, QStringLiteral("OutBox History"), 1); });
    connect(printReplies, &QPushButton::clicked, this,
            [this] { GridPrintPreview(*m_replyList, QStringLiteral("SMS Responce History"), 1); });
    connect(close, &QPushButton::clicked, this, [this] { closeWindow(); });

    WindowLook::Apply(this);
}

HistoryWindow::~HistoryWindow() = default;

void HistoryWindow::Load()
{
    runLoad([this] {
        m_outboxRows->load();
        m_replyRows->load();
        m_outboxList->showCurrentRow();
        m_replyList->showCurrentRow();
    });
}

void HistoryWindow::clearHistory(RowSet& rows, const QString& question, HistoryDelete deleteRows)
{
    const QList<QVariant> keys = rows.keys();
    const DialogAnswer answer = dialogs().question(DeleteQuestionText::TitleHistoryDelete, question,
                                                   DialogIcon::Question, DialogAnswer::No);
    if (answer != DialogAnswer::Yes || keys.isEmpty())
        return;
    try {
        deleteRows(*m_context.db, keys);
    } catch (const AppError&) {
        // A clear the database refused leaves every row, in the table and
        // in the list.
        return;
    }
    rows.dropRows(keys);
}
