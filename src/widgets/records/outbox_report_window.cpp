#include "widgets/records/outbox_report_window.h"

#include "base/app/clock.h"
#include "base/app/twips.h"
#include "base/browse/delete_questions.h"
#include "base/browse/rowset.h"
#include "base/data/outbox_queue.h"
#include "base/records/outbox_report_query.h"
#include "base/records/report_output.h"
#include "widgets/app/form_controls.h"
#include "widgets/app/window_look.h"
#include "widgets/browse/grid_browse_view.h"
#include "widgets/browse/grid_print.h"
#include "widgets/records/list_export_steps.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

using namespace FormControls;

OutboxReportWindow::OutboxReportWindow(AppContext& context, QWidget* parent)
    : PelloraWindow(context, parent), m_export(std::make_unique<ListExport>(context, dialogs()))
{
    setObjectName(QLatin1String(FormName));
    setWindowTitle(QStringLiteral("OutBox Report"));
    setClientSizeTwips(12855, 6225);

    auto* dateBox = Make<QGroupBox>(this, "GroupBox3", TwipsToPixelRect(120, 120, 9840, 1080));
    dateBox->setTitle(QStringLiteral("Date"));
    m_start = Make<QDateEdit>(dateBox, "Dt1", TwipsToPixelRect(120, 465, 2055, 375));
    m_end = Make<QDateEdit>(dateBox, "Dt2", TwipsToPixelRect(2235, 465, 2055, 375));
    for (QDateEdit* date : {m_start, m_end}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    }
    // Each caption above its picker, both on one line below the frame's
    // title.
    Caption(dateBox, QStringLiteral("Start"), TwipsToPixelRect(907, 225, 900, 240), m_start)
        ->setObjectName(QStringLiteral("Label1(1)"));
    Caption(dateBox, QStringLiteral("End"), TwipsToPixelRect(3060, 225, 900, 240), m_end)
        ->setObjectName(QStringLiteral("Label1(0)"));
    m_showAll = Make<QRadioButton>(dateBox, "OP1", TwipsToPixelRect(4365, 405, 1400, 375));
    m_showAll->setText(QStringLiteral("Show All"));
    m_period = Make<QRadioButton>(dateBox, "OP2", TwipsToPixelRect(5850, 405, 1100, 375));
    m_period->setText(QStringLiteral("Period"));
    auto* choice = new QButtonGroup(this);
    choice->addButton(m_showAll);
    choice->addButton(m_period);
    m_showAll->setChecked(true);
    auto* showData = Button(dateBox, ShowDataButton, QStringLiteral("Show Data"),
                            TwipsToPixelRect(7065, 315, 2535, 555));

    m_rows = new RowSet(*context.db, this);
    m_rows->setTable(OutboxReport::List());
    SuppressDataControlError(*m_rows);
    GridBrowseConfig config;
    config.columns = {
        {QStringLiteral("Name"), OutboxQueue::Name},           {QStringLiteral("Phone"), OutboxQueue::Phone},
        {QStringLiteral("Message"), OutboxQueue::Message},     {QStringLiteral("Created Date"), OutboxQueue::Created},
        {QStringLiteral("Send Date"), OutboxQueue::StartDate}, {QStringLiteral("Send Time"), OutboxQueue::StartTime}};
    config.look = GridBrowseConfig::Look::Alternating;
    config.navigator = true;
    config.counter = true;
    config.accessibleName = QStringLiteral("Outbox rows");
    m_list = new GridBrowseView(dialogs(), *m_rows, config, this);
    m_list->setObjectName(QStringLiteral("TDBGrid1"));
    m_list->setGeometry(TwipsToPixelRect(120, 1320, 12660, 3240));
    PlaceNavigator(m_list->navigator(), this, TwipsToPixelRect(10620, 780, 2160, 510));
    const double widths[] = {1800, 1500, 3700, 2400, 1300, 1300};
    for (int c = 0; c < 6; ++c)
        m_list->grid()->setColumnWidth(c, TwipsToPixels(widths[c]));

    const double buttonWidth = 3120, buttonHeight = 765;
    auto lower = [&](const char* name, const char* caption, double left, double top) {
        return Button(this, name, QString::fromLatin1(caption), TwipsToPixelRect(left, top, buttonWidth, buttonHeight));
    };
    auto* showReportButton = lower(ShowReportButton, "Show Report", 120, 4620);
    auto* printGrid = lower(PrintGridButton, "Print Grid", 3300, 4620);
    auto* xml = lower(XmlButton, "Export To XML", 6480, 4620);
    auto* pdf = lower(PdfButton, "Export To PDF", 9660, 4620);
    auto* excel = lower(ExcelButton, "Export To Excel", 120, 5400);
    auto* html = lower(HtmlButton, "Export To HTML", 3300, 5400);
    auto* csv = lower(CsvButton, "Export To CSV", 6480, 5400);
    auto* close = lower(CloseButton, "Close", 9660, 5400);

    connect(showData, &QPushButton::clicked, this, [this] { ShowDataNow(); });
    connect(showReportButton, &QPushButton::clicked, this, [this] { showReport(); });
    connect(printGrid, &QPushButton::clicked, this,
            [this] { GridPrintPreview(*m_list, QStringLiteral("SMS OutBox"), 2); });
    connect(csv, &QPushButton::clicked, this, [this] { m_export->csv(ListExport::RowsOf(*m_list)); });
    connect(html, &QPushButton::clicked, this,
            [this] { m_export->html(ListExport::RowsOf(*m_list), QStringLiteral("SMS OutBox")); });
    connect(pdf, &QPushButton::clicked, this,
            [this] { m_export->report(ListExport::Format::Pdf, Report::Report3(), m_currentQuery); });
    connect(excel, &QPushButton::clicked, this,
            [this] { m_export->report(ListExport::Format::Excel, Report::Report3(), m_currentQuery); });
    // The client list, as the export window writes it.
    connect(xml, &QPushButton::clicked, this, [this] { runGuarded([this] { m_export->xml(); }); });
    connect(close, &QPushButton::clicked, this, [this] { closeWindow(); });

    WindowLook::Apply(this);
}

OutboxReportWindow::~OutboxReportWindow() = default;

void OutboxReportWindow::Load()
{
    runLoad([this] {
        m_currentQuery = OutboxReport::AllRows();
        m_rows->setCondition(QString());
        m_rows->load();
        m_list->showCurrentRow();
        const QDate today = m_context.clock->today();
        m_start->setDate(today);
        m_end->setDate(today);
    });
}

void OutboxReportWindow::ShowDataNow()
{
    const bool period = m_period->isChecked();
    const QDate start = m_start->date();
    const QDate end = m_end->date();
    m_currentQuery = period ? OutboxReport::PeriodRows(start, end) : OutboxReport::AllRows();
    if (period)
        m_rows->setCondition(OutboxReport::PeriodCondition(), OutboxReport::PeriodParams(start, end));
    else
        m_rows->setCondition(QString());
    // A failed read leaves the rows read before; nothing is said.
    try {
        m_rows->load();
    } catch (const AppError&) {
    }
    m_list->showCurrentRow();
}

void OutboxReportWindow::showReport()
{
    try {
        const Report::Layout layout = Report::Report3();
        ReportOutput::Preview(dialogs(), layout, ReportOutput::ReadRows(*m_context.db, layout, m_currentQuery));
    } catch (const AppError&) {
        // A report that cannot read its rows is not shown.
    }
}
