#include "base/browse/rowset.h"
#include "base/records/outbox_report_query.h"
#include "records/records_support.h"
#include "shell/commands.h"
#include "support/window_harness.h"
#include "widgets/browse/grid_browse_view.h"
#include "widgets/contacts/clients_window.h"
#include "widgets/records/client_messages_window.h"
#include "widgets/records/history_window.h"
#include "widgets/records/outbox_report_window.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QtTest>

using namespace RecordsTest;

namespace {

// Without a startDate the invalid QVariant is bound as NULL. The tests pair that with sendType 1
// and a real date with sendType 2, so a dated message has to pass both.
void Outbox(WindowHarness& h, const QString& name, const QString& phone, const QString& message,
            const QVariant& startDate = QVariant(), int sendType = 1)
{
    h.t.exec("INSERT INTO OutBoxSMS (OutName, OutTel, OutMsg, OutDate, SendType, StartDate, StartTime) "
             "VALUES (?, ?, ?, '2026-05-01T09:00:00', ?, ?, '10:00:00')",
             {name, phone, message, sendType, startDate});
}

void Sent(WindowHarness& h, const QString& name, const QString& phone, const QString& message)
{
    h.t.exec("INSERT INTO OutBoxSMSHistory (OutName, OutTel, OutMsg, OutDate, SendDate1) "
             "VALUES (?, ?, ?, '2026-05-01T09:00:00', '2026-05-01T09:05:00')",
             {name, phone, message});
}

// The row holds no name, so the phone is all that ties it to a client.
void Received(WindowHarness& h, const QString& phone, const QString& message, const QString& date)
{
    h.t.exec("INSERT INTO InBoxSMS (InPhone, InMsg, InDate) VALUES (?, ?, ?)", {phone, message, date});
}

// Follows the row set's own order, so comparing the result checks the sorting as well as the
// contents.
QStringList Column(RowSet& rows, const QString& column)
{
    QStringList values;
    for (int r = 0; r < rows.rowCount(); ++r)
        values << rows.value(r, column).toString();
    return values;
}

// Chooses the client in the clients window and presses "Check Client Box".
ClientMessagesWindow* CheckClient(WindowHarness& h, const QString& name)
{
    auto* clients = h.open<ClientsWindow>(CommandId::Clients);
    for (int r = 0; r < clients->rows().rowCount(); ++r) {
        if (clients->rows().value(r, "Pname").toString() == name)
            clients->rows().moveTo(r);
    }
    Press(clients, ClientsWindow::CheckClientBoxButton);
    return h.find<ClientMessagesWindow>();
}

// Two clients with messages in every table; Ann's name has an apostrophe.
void Fill(WindowHarness& h)
{
    h.group("Staff");
    h.client("Ann O'Neil", "555", "Staff");
    h.client("Bob", "777", "Staff");
    h.client("Cy", "999", "Staff"); // without any message
    Outbox(h, "Ann O'Neil", "555", "first for Ann");
    Outbox(h, "Bob", "777", "for Bob");
    Outbox(h, "Ann O'Neil", "555", "second for Ann");
    // The later message is inserted before the earlier one, so a list in insertion order would
    // fail the check on dates.
    Received(h, "555", "later from Ann", "2026-05-02T10:00:00");
    // This number ends in 555 but is not Ann's phone as stored, so it must stay out of her inbox.
    Received(h, "+44555", "same number written otherwise", "2026-05-01T08:00:00");
    Received(h, "555", "earlier from Ann", "2026-05-01T10:00:00");
    Received(h, "777", "from Bob", "2026-05-01T11:00:00");
    Sent(h, "Ann O'Neil", "555", "sent to Ann");
}

// Gives the last preview's text page by page, or an empty list when nothing was previewed. Callers
// that use value(0) then get an empty string instead of reading outside the list.
QStringList PreviewText(WindowHarness& h)
{
    return h.dialogs.previews.isEmpty() ? QStringList() : PreviewPages(h.dialogs.previews.last());
}

} // namespace

class TestRecordLists : public QObject {
    Q_OBJECT
private slots:
    void clientWindowShowsTheClientsThreeLists()
    {
        WindowHarness h;
        Fill(h);
        ClientMessagesWindow* w = CheckClient(h, "Ann O'Neil");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("OutBox For Client : Ann O'Neil"));
        QCOMPARE(Column(w->outboxRows(), "OutMsg"), QStringList({"first for Ann", "second for Ann"}));
        // The sender's number exactly as the client's phone, by date.
        QCOMPARE(Column(w->inboxRows(), "InMsg"), QStringList({"earlier from Ann", "later from Ann"}));
        QCOMPARE(Column(w->historyRows(), "OutMsg"), QStringList({"sent to Ann"}));
        QCOMPARE(w->outboxList()->counterLabel()->text(), QStringLiteral("2 / 1"));
        QVERIFY(h.dialogs.calls.isEmpty());

        // A client without messages: three empty lists.
        QCOMPARE(CheckClient(h, "Cy"), w);
        QCOMPARE(w->outboxRows().rowCount() + w->inboxRows().rowCount() + w->historyRows().rowCount(), 0);
        QCOMPARE(w->outboxList()->counterLabel()->text(), QStringLiteral("0 / 0"));
    }

    void anotherClientReloadsTheSameWindow()
    {
        WindowHarness h;
        Fill(h);
        ClientMessagesWindow* w = CheckClient(h, "Ann O'Neil");
        auto* filter = Child<QCheckBox>(w, "Check1");
        filter->click();
        QVERIFY(w->outboxList()->setFilterText(1, "second"));
        QCOMPARE(w->outboxRows().rowCount(), 1);
        QVERIFY(w->outboxList()->headerClickSort(0)); // descending
        QWidget* frame = w->parentWidget();
        const QPoint placed = frame->pos();
        frame->move(placed + QPoint(60, 40)); // moved aside by the operator

        QCOMPARE(CheckClient(h, "Bob"), w);
        QCOMPARE(frame->pos(), placed); // placed again, as a new window
        QCOMPARE(w->windowTitle(), QStringLiteral("OutBox For Client : Bob"));
        QCOMPARE(Column(w->outboxRows(), "OutMsg"), QStringList({"for Bob"}));
        QCOMPARE(Column(w->inboxRows(), "InMsg"), QStringList({"from Bob"}));
        QVERIFY(!filter->isChecked());
        QCOMPARE(w->outboxList()->filterText(1), QString());
        QCOMPARE(w->outboxList()->model()->sortMarkColumn(), 0);
        QCOMPARE(w->outboxList()->model()->sortMark(), RowSetModel::SortMark::Ascending);
        // The next click sorts the other way from the last one.
        QVERIFY(w->outboxList()->headerClickSort(0));
        QVERIFY(!w->outboxList()->sortedDescending());

        // The same client again: only brought to the front where it stands,
        // nothing read.
        Outbox(h, "Bob", "777", "queued meanwhile");
        frame->move(placed + QPoint(60, 40));
        QCOMPARE(CheckClient(h, "Bob"), w);
        QCOMPARE(w->outboxRows().rowCount(), 1);
        QCOMPARE(frame->pos(), placed + QPoint(60, 40));
    }

    void deleteCurrentOutboxItemAsksFirst()
    {
        WindowHarness h;
        Fill(h);
        ClientMessagesWindow* w = CheckClient(h, "Ann O'Neil");
        Press(w, ClientMessagesWindow::DeleteOutboxItemButton); // No by default
        QCOMPARE(h.dialogs.calls.last().text, QStringLiteral("Do You Want To Delete This Data"));
        QCOMPARE(h.dialogs.calls.last().title, QStringLiteral("Delete Confirme"));
        QCOMPARE(h.dialogs.calls.last().defaultAnswer, DialogAnswer::No);
        QCOMPARE(w->outboxRows().rowCount(), 2);
        h.dialogs.answers.enqueue(DialogAnswer::Yes);
        Press(w, ClientMessagesWindow::DeleteOutboxItemButton);
        QCOMPARE(Column(w->outboxRows(), "OutMsg"), QStringList({"second for Ann"}));
        QCOMPARE(h.scalar("SELECT count(*) FROM OutBoxSMS WHERE OutMsg = 'first for Ann'"), QStringLiteral("0"));

        // An empty list still asks; Yes changes nothing.
        CheckClient(h, "Cy");
        h.dialogs.clear();
        h.dialogs.answers.enqueue(DialogAnswer::Yes);
        Press(w, ClientMessagesWindow::DeleteOutboxItemButton);
        QCOMPARE(h.dialogs.calls.size(), 1);
        QCOMPARE(h.t.count("OutBoxSMS"), 2);
    }

    void printHeadersNameTheClient_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("row");
        QTest::newRow("outbox") << ClientMessagesWindow::PrintOutboxButton << "OutBox List"
                                << "first for Ann";
        QTest::newRow("inbox") << ClientMessagesWindow::PrintInboxButton << "InBox List"
                               << "earlier from Ann";
        QTest::newRow("history") << ClientMessagesWindow::PrintHistoryButton << "OutBox History"
                                 << "sent to Ann";
    }

    void printHeadersNameTheClient()
    {
        QFETCH(QString, button);
        QFETCH(QString, title);
        QFETCH(QString, row);
        WindowHarness h;
        Fill(h);
        ClientMessagesWindow* w = CheckClient(h, "Ann O'Neil");
        Press(w, button);
        const QStringList pages = PreviewText(h);
        QCOMPARE(pages.size(), 1);
        QVERIFY2(pages[0].contains(title + " For Client :Ann O'Neil Phone : 555"), qPrintable(pages[0]));
        QVERIFY2(pages[0].contains(row), qPrintable(pages[0]));
        QVERIFY(pages[0].contains("Page: 1"));
    }

    void historyListsBothAndClearsOnlyWhatItListed()
    {
        WindowHarness h;
        Sent(h, "Ann", "555", "sent one");
        Sent(h, "Bob", "777", "sent two");
        h.t.exec("INSERT INTO ResBoxSMSHistory (ResName, ResTel, ResMsg, ResDate, SendMsg, SendTime1) "
                 "VALUES (NULL, '+4400', 'PRICE', '2026-05-01', 'Our prices', '2026-05-01T10:00:00')");
        auto* w = h.open<HistoryWindow>(CommandId::History);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("SMS History"));
        QCOMPARE(Column(w->outboxRows(), "OutMsg"), QStringList({"sent one", "sent two"}));
        // The reply sent is shown; a sender who is no client has no name.
        auto* replies = Child<GridBrowseView>(w, "TDBGrid2");
        QCOMPARE(replies->model()->index(0, 0).data().toString(), QString());
        QCOMPARE(replies->model()->index(0, 2).data().toString(), QStringLiteral("Our prices"));

        // Sent after the window read its list: not in it, not cleared.
        Sent(h, "Cy", "999", "sent later");
        Press(w, HistoryWindow::ClearOutboxHistoryButton); // No
        QCOMPARE(h.t.count("OutBoxSMSHistory"), 3);
        QCOMPARE(h.dialogs.calls.last().text, QStringLiteral("Do You Want To Clear OutBox History"));
        QCOMPARE(h.dialogs.calls.last().title, QStringLiteral("History Delete"));
        QCOMPARE(h.dialogs.calls.last().icon, DialogIcon::Question);
        QCOMPARE(h.dialogs.calls.last().defaultAnswer, DialogAnswer::No);
        h.dialogs.answers.enqueue(DialogAnswer::Yes);
        Press(w, HistoryWindow::ClearOutboxHistoryButton);
        QCOMPARE(w->outboxRows().rowCount(), 0);
        QCOMPARE(h.scalar("SELECT group_concat(OutMsg) FROM OutBoxSMSHistory"), QStringLiteral("sent later"));
        QCOMPARE(h.t.count("ResBoxSMSHistory"), 1);

        // Clearing the empty list asks; Yes does nothing.
        h.dialogs.clear();
        h.dialogs.answers.enqueue(DialogAnswer::Yes);
        Press(w, HistoryWindow::ClearOutboxHistoryButton);
        QCOMPARE(h.dialogs.calls.size(), 1);
        QCOMPARE(h.t.count("OutBoxSMSHistory"), 1);

        h.dialogs.answers.enqueue(DialogAnswer::Yes);
        Press(w, HistoryWindow::ClearReplyHistoryButton);
        QCOMPARE(h.dialogs.calls.last().text, QStringLiteral("Do You Want To Clear SMS Responce History"));
        QCOMPARE(h.t.count("ResBoxSMSHistory"), 0);
        QCOMPARE(h.t.count("OutBoxSMSHistory"), 1);
    }

    void historyPrintsEachListUnderItsTitle()
    {
        WindowHarness h;
        Sent(h, "Ann", "555", "sent one");
        auto* w = h.open<HistoryWindow>(CommandId::History);
        Press(w, HistoryWindow::PrintOutboxHistoryButton);
        QStringList pages = PreviewText(h);
        QVERIFY(pages.value(0).contains("OutBox History"));
        QVERIFY(pages.value(0).contains(QRegularExpression("Ann\\s+555\\s+sent one")));
        Press(w, HistoryWindow::PrintReplyHistoryButton);
        pages = PreviewText(h);
        QVERIFY(pages.value(0).contains("SMS Responce History"));
        QVERIFY(pages.value(0).contains(QRegularExpression("Name\\s+Phone\\s+Message\\s+Send Date")));
    }

    void reportWindowShowsAllThenThePeriod()
    {
        WindowHarness h;
        h.clock.set(QDateTime(QDate(2026, 5, 3), QTime(12, 0)));
        Outbox(h, "Ann", "555", "on the third", "2026-05-03", 2);
        Outbox(h, "Bob", "777", "next session");
        Outbox(h, "Cy", "999", "on the ninth", "2026-05-09", 2);
        h.t.exec("INSERT INTO OutBoxSMS (OutName, OutTel, OutMsg, WapType, WapUrl) VALUES ('Di', '1', 'wap', 1, "
                 "'http://x')");
        auto* w = h.open<OutboxReportWindow>(CommandId::Report);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("OutBox Report"));
        QCOMPARE(Column(w->rows(), "OutMsg"), QStringList({"on the third", "next session", "on the ninth", "wap"}));
        QCOMPARE(w->list()->counterLabel()->text(), QStringLiteral("4 / 1"));
        QCOMPARE(w->currentQuery().sql, OutboxReport::AllRows().sql);
        QVERIFY(Child<QRadioButton>(w, "OP1")->isChecked());
        QCOMPARE(Child<QDateEdit>(w, "Dt1")->date(), QDate(2026, 5, 3));
        QCOMPARE(Child<QDateEdit>(w, "Dt2")->date(), QDate(2026, 5, 3));
        // The captions stand level, each above its picker.
        QLabel* start = Child<QLabel>(w, "Label1(1)");
        QLabel* end = Child<QLabel>(w, "Label1(0)");
        QCOMPARE(start->y(), end->y());
        QVERIFY(start->geometry().bottom() < Child<QDateEdit>(w, "Dt1")->y());
        // The phone column shows a whole international number, however
        // narrow it is made.
        QTableView* grid = w->list()->grid();
        const int whole = grid->fontMetrics().horizontalAdvance("+000000000000000");
        QVERIFY(grid->columnWidth(1) > whole);
        grid->setColumnWidth(1, 20);
        QVERIFY(grid->columnWidth(1) > whole);

        // Choosing a period changes nothing until "Show Data".
        Child<QRadioButton>(w, "OP2")->click();
        Child<QDateEdit>(w, "Dt2")->setDate(QDate(2026, 5, 9));
        QCOMPARE(w->rows().rowCount(), 4);
        QCOMPARE(w->currentQuery().sql, OutboxReport::AllRows().sql);
        Press(w, OutboxReportWindow::ShowDataButton);
        QCOMPARE(Column(w->rows(), "OutMsg"), QStringList({"on the third", "on the ninth"}));
        QCOMPARE(w->currentQuery().params, OutboxReport::PeriodParams(QDate(2026, 5, 3), QDate(2026, 5, 9)));

        // The report previews the same rows.
        Press(w, OutboxReportWindow::ShowReportButton);
        QCOMPARE(h.dialogs.calls.last().kind, FakeDialogs::Kind::PrintPreview);
        const QStringList pages = PreviewText(h);
        QVERIFY(pages.value(0).contains("OutBox List"));
        QVERIFY(pages.value(0).contains("on the ninth"));
        QVERIFY(!pages.value(0).contains("next session"));

        // One day: the rows of that day only; "Show All" again: every row.
        Child<QDateEdit>(w, "Dt2")->setDate(QDate(2026, 5, 3));
        Press(w, OutboxReportWindow::ShowDataButton);
        QCOMPARE(Column(w->rows(), "OutMsg"), QStringList({"on the third"}));
        Child<QRadioButton>(w, "OP1")->click();
        Press(w, OutboxReportWindow::ShowDataButton);
        QCOMPARE(w->rows().rowCount(), 4);

        // The grid's print: "SMS OutBox".
        Press(w, OutboxReportWindow::PrintGridButton);
        QVERIFY(PreviewText(h).value(0).contains("SMS OutBox"));
        QVERIFY(h.dialogs.messageTexts().isEmpty());
    }
};

// These tests open real widgets, so they need the QApplication that this macro sets up.
QTEST_MAIN(TestRecordLists)
#include "test_record_lists.moc"
