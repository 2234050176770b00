#include "widgets/records/export_window.h"

#include "base/app/twips.h"
#include "base/records/report_queries.h"
#include "widgets/app/form_controls.h"
#include "widgets/app/window_look.h"
#include "widgets/records/list_export_steps.h"

#include <QPushButton>

using namespace FormControls;

ExportWindow::ExportWindow(AppContext& context, QWidget* parent)
    : PelloraWindow(context, parent), m_export(std::make_unique<ListExport>(context, dialogs()))
{
    setObjectName(QLatin1String(FormName));
    setWindowTitle(QStringLiteral("Export"));
    setClientSizeTwips(3750, 5040);

    auto* csv = Button(this, CsvButton, QStringLiteral("Export To CSV"), TwipsToPixelRect(300, 180, 3120, 765));
    auto* html = Button(this, HtmlButton, QStringLiteral("Export To HTML"), TwipsToPixelRect(300, 960, 3135, 765));
    auto* xml = Button(this, XmlButton, QStringLiteral("Export To XML"), TwipsToPixelRect(300, 1740, 3135, 765));
    auto* pdf = Button(this, PdfButton, QStringLiteral("Export To PDF"), TwipsToPixelRect(300, 2520, 3120, 765));
    auto* excel = Button(this, ExcelButton, QStringLiteral("Export To Excel"), TwipsToPixelRect(300, 3300, 3120, 765));
    auto* close = Button(this, CloseButton, QStringLiteral("Close"), TwipsToPixelRect(300, 4080, 3120, 765));

    connect(csv, &QPushButton::clicked, this, [this] { m_export->csv(ListExport::ClientRows(m_context)); });
    connect(html, &QPushButton::clicked, this,
            [this] { m_export->html(ListExport::ClientRows(m_context), QStringLiteral("Clients List")); });
    connect(xml, &QPushButton::clicked, this, [this] { runGuarded([this] { m_export->xml(); }); });
    // The clients list report, as "Print Clients List" shows it: read from
    // the table, not from the list.
    auto report = [this](ListExport::Format format) {
        if (m_context.shared.ExportSource == ExportOrigin::ClientsList)
            m_export->report(format, Report::Report1(), ReportQueries::ClientsByName());
    };
    connect(pdf, &QPushButton::clicked, this, [report] { report(ListExport::Format::Pdf); });
    connect(excel, &QPushButton::clicked, this, [report] { report(ListExport::Format::Excel); });
    connect(close, &QPushButton::clicked, this, [this] { closeWindow(); });

    WindowLook::Apply(this);
}

ExportWindow::~ExportWindow() = default;

void ExportWindow::Load() {}
