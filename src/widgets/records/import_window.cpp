#include "widgets/records/import_window.h"

#include "base/app/dialogs.h"
#include "base/app/product.h"
#include "base/app/twips.h"
#include "base/records/client_import.h"
#include "widgets/app/form_controls.h"
#include "widgets/app/window_look.h"
#include "widgets/browse/phone_columns.h"
#include "widgets/records/sheet_model.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTreeWidget>

#include <utility>

using namespace FormControls;

namespace {

const QString ImportTitle = QStringLiteral("Import Data");

} // namespace

ImportWindow::ImportWindow(AppContext& context, QWidget* parent) : PelloraWindow(context, parent)
{
    setObjectName(QLatin1String(FormName));
    setWindowTitle(QStringLiteral("Data Import"));
    setClientSizeTwips(10290, 7020);

    m_path = Make<QPlainTextEdit>(this, "Text1", TwipsToPixelRect(120, 322, 9270, 630));
    // Read-only; left enabled so that a long path can be read and scrolled.
    m_path->setReadOnly(true);
    m_path->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* choose = Button(this, ChooseDatabaseButton, QStringLiteral("DB"), TwipsToPixelRect(9480, 300, 735, 675));
    choose->setToolTip(QStringLiteral("Choose the Excel file"));

    m_sheetModel = new SheetModel(this);
    m_preview = Make<QTableView>(this, "DataGrid1", TwipsToPixelRect(120, 1320, 4455, 5655));
    m_preview->setModel(m_sheetModel);
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->setAccessibleName(QStringLiteral("Sheet rows"));
    // Display only, but scrollable: a disabled grid could not show the rows
    // below its first screen.
    m_preview->setSelectionMode(QAbstractItemView::NoSelection);
    m_preview->setFocusPolicy(Qt::NoFocus);
    m_preview->setWordWrap(false);
    // The column imported as the phone, and any headed as one, show whole
    // numbers, as in the program's other grids.
    KeepPhoneColumnsWhole(m_preview, [this](int section) {
        return section == 1 || NamesAPhone(m_sheetModel->sheet().headings.value(section));
    });

    m_fields = Make<QTreeWidget>(this, "ListView2", TwipsToPixelRect(4680, 1320, 3225, 1965));
    m_fields->setColumnCount(1);
    m_fields->setHeaderLabels({QStringLiteral("Fields")});
    m_fields->setRootIsDecorated(false);
    m_fields->setAccessibleName(QStringLiteral("Field list"));
    m_linesModel = new ImportLinesModel(this);
    m_lines = Make<QListView>(this, "List1", TwipsToPixelRect(4680, 3600, 3195, 3375));
    m_lines->setModel(m_linesModel);
    m_lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One line high each: no line is measured before it is shown.
    m_lines->setUniformItemSizes(true);
    m_lines->setAccessibleName(QStringLiteral("Rows to import"));

    m_sheets = Make<QComboBox>(this, "cmbSheets", TwipsToPixelRect(7980, 1320, 2235, 315));
    m_sheets->setEditable(false);
    auto* reload = Button(this, ReloadButton, QStringLiteral("Reload"), TwipsToPixelRect(7980, 1800, 2235, 675));
    auto* showData = Button(this, ShowDataButton, QStringLiteral("Show Data"), TwipsToPixelRect(7980, 2520, 2235, 675));
    auto* import = Button(this, ImportButton, QStringLiteral("Import Data"), TwipsToPixelRect(7980, 3240, 2235, 675));
    auto* close = Button(this, CloseButton, QStringLiteral("Close"), TwipsToPixelRect(7980, 3960, 2235, 615));
    auto* help = Make<QPushButton>(this, HelpButton, TwipsToPixelRect(9660, 6480, 570, 525));
    help->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    help->setToolTip(QStringLiteral("How To use This Screen"));
    help->setAccessibleName(QStringLiteral("How To use This Screen"));

    struct LabelSpec {
        const char* name;
        const char* text;
        double left;
        double top;
        QWidget* buddy;
    };
    const LabelSpec labels[] = {
        {"Label2(0)", "Excel File Name", 120, 60, m_path},   {"Label2(2)", "Data", 120, 1020, m_preview},
        {"Label2(3)", "Field List", 4680, 1020, m_fields},   {"Label2(4)", "Field Data", 4680, 3300, m_lines},
        {"Label2(1)", "Select Sheet", 7980, 1020, m_sheets},
    };
    WindowLook::Apply(this);
    for (const LabelSpec& spec : labels) {
        QLabel* label = Caption(this, QString::fromLatin1(spec.text), TwipsToPixelRect(spec.left, spec.top, 2200, 260),
                                spec.buddy);
        label->setObjectName(QString::fromLatin1(spec.name));
        label->setFont(WindowLook::FieldFont());
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText,
                         spec.text == QByteArray("Excel File Name") ? QColor(0, 0, 192) : WindowLook::LabelText);
        label->setPalette(palette);
    }
    QFont bold = m_path->font();
    bold.setBold(true);
    m_path->setFont(bold);

    connect(choose, &QPushButton::clicked, this, [this] { runGuarded([this] { ChooseWorkbook(); }); });
    connect(reload, &QPushButton::clicked, this, [this] { runGuarded([this] { LoadWorkbook(); }); });
    connect(m_sheets, &QComboBox::activated, this,
            [this](int index) { runGuarded([this, index] { LoadSheet(index); }); });
    connect(showData, &QPushButton::clicked, this, [this] { ShowData(); });
    connect(m_fields, &QTreeWidget::itemDoubleClicked, this, [this] { ShowData(); });
    connect(import, &QPushButton::clicked, this, [this] { runGuarded([this] { ImportData(); }); });
    connect(help, &QPushButton::clicked, this, [this] { ShowHelp(); });
    connect(close, &QPushButton::clicked, this, [this] { closeWindow(); });
    m_readingDisables = {m_path, choose, m_preview, m_fields, m_lines, m_sheets, reload, showData, import, help};
}

ImportWindow::~ImportWindow() = default;

void ImportWindow::Load()
{
    runLoad([this] { m_preview->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive); });
}

QString ImportWindow::workbookPath() const
{
    return m_path->toPlainText();
}

const SheetData& ImportWindow::sheet() const
{
    return m_sheetModel->sheet();
}

QStringList ImportWindow::fieldNames() const
{
    QStringList names;
    for (int i = 0; i < m_fields->topLevelItemCount(); ++i)
        names << m_fields->topLevelItem(i)->text(0);
    return names;
}

QStringList ImportWindow::importLines() const
{
    QStringList lines;
    for (int i = 0; i < m_linesModel->rowCount(); ++i)
        lines << m_linesModel->index(i).data().toString();
    return lines;
}

QStringList ImportWindow::sheetNames() const
{
    QStringList names;
    for (int i = 0; i < m_sheets->count(); ++i)
        names << m_sheets->itemText(i);
    return names;
}

void ImportWindow::ChooseWorkbook()
{
    if (reading())
        return;
    const QString chosen = dialogs().openFileName(QString(), workbookPath().trimmed(),
                                                  QStringLiteral("Excel file (*.xls)"));
    // A cancelled dialog loads the workbook already chosen again.
    if (!chosen.isEmpty()) {
        openWorkbook(chosen);
        return;
    }
    LoadWorkbook();
}

void ImportWindow::LoadWorkbook()
{
    const QString path = workbookPath().trimmed();
    if (!path.isEmpty())
        openWorkbook(path);
}

void ImportWindow::openWorkbook(const QString& path)
{
    if (reading())
        return;
    await(XlsWorkbook::StartOpen(path, m_context.workbookReader, this),
          [this](XlsReading& reading) { workbookRead(reading); });
}

void ImportWindow::workbookRead(const XlsReading& reading)
{
    XlsWorkbook workbook;
    QString error;
    if (!workbook.finishOpen(reading, &error)) {
        dialogs().message(ImportTitle,
                          QStringLiteral("Cant Open This File As An Excel 97-2003 Workbook (.xls):\r\n")
                              + reading.path() + QStringLiteral("\r\n") + error,
                          DialogIcon::Information);
        return;
    }
    if (workbook.sheetNames().isEmpty()) {
        dialogs().message(ImportTitle, QStringLiteral("This Workbook Holds No Sheet To Import:\r\n") + reading.path(),
                          DialogIcon::Information);
        return;
    }
    m_workbook = std::move(workbook);
    m_path->setPlainText(m_workbook.path());
    m_sheets->clear();
    m_sheets->addItems(m_workbook.sheetNames());
    clearSheet();
    m_sheets->setCurrentIndex(0);
    LoadSheet(0);
}

void ImportWindow::clearSheet()
{
    m_sheetLoaded = false;
    m_sheetModel->setSheet(SheetData{});
    m_fields->clear();
    // The lines shown belong to the sheet that was loaded: they go with it.
    m_linesModel->clear();
}

void ImportWindow::LoadSheet(int index)
{
    if (reading() || index < 0 || m_sheets->itemText(index).trimmed().isEmpty())
        return;
    clearSheet();
    QString error;
    XlsReading* sheetReading = m_workbook.startSheet(index, m_context.workbookReader, this, &error);
    if (!sheetReading) {
        dialogs().message(ImportTitle,
                          QStringLiteral("Cant Read The Sheet ") + m_sheets->itemText(index) + QStringLiteral("\r\n")
                              + error,
                          DialogIcon::Information);
        return;
    }
    await(sheetReading, [this, index](XlsReading& reading) { sheetRead(index, reading); });
}

void ImportWindow::sheetRead(int index, XlsReading& reading)
{
    SheetData data;
    QString error;
    if (!XlsWorkbook::FinishSheet(reading, &data, &error)) {
        dialogs().message(ImportTitle,
                          QStringLiteral("Cant Read The Sheet ") + m_sheets->itemText(index) + QStringLiteral("\r\n")
                              + error,
                          DialogIcon::Information);
        return;
    }
    const QString cut = ClientImport::CutCellsText(data);
    const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
    for (const QString& heading : data.headings) {
        auto* item = new QTreeWidgetItem(m_fields, QStringList{heading});
        item->setIcon(0, icon);
    }
    m_sheetModel->setSheet(std::move(data));
    m_sheetLoaded = true;
    if (!cut.isEmpty())
        dialogs().message(ImportTitle, cut, DialogIcon::Information);
}

void ImportWindow::await(XlsReading* reading, std::function<void(XlsReading&)> then)
{
    m_reading = reading;
    showReading(true);
    connect(reading, &XlsReading::done, this, [this, reading, then = std::move(then)] {
        m_reading = nullptr;
        showReading(false);
        runGuarded([&] { then(*reading); });
        reading->deleteLater();
    });
}

void ImportWindow::showReading(bool reading)
{
    for (QWidget* control : m_readingDisables)
        control->setEnabled(!reading);
    if (reading) {
        setCursor(Qt::BusyCursor);
        setAccessibleDescription(QStringLiteral("Reading The Workbook"));
    } else {
        unsetCursor();
        setAccessibleDescription(QString());
    }
}

void ImportWindow::closeEvent(QCloseEvent* event)
{
    // A reading under way is ended with the window: its helper stops now.
    if (m_reading) {
        m_reading->cancel();
        m_reading->deleteLater();
        m_reading = nullptr;
        showReading(false);
    }
    PelloraWindow::closeEvent(event);
}

void ImportWindow::ShowData()
{
    m_linesModel->clear();
    if (!m_sheetLoaded)
        return;
    if (sheet().rowCount() == 0) {
        dialogs().message(ImportTitle, QStringLiteral("No Data To Import"), DialogIcon::Information);
        return;
    }
    m_linesModel->setRows(ClientImport::Candidates(sheet()));
}

void ImportWindow::ImportData()
{
    if (reading())
        return;
    // Each says what is so: the sheet has no rows to import, or its rows
    // have not been listed yet.
    if (!m_sheetLoaded || ClientImport::Candidates(sheet()).empty()) {
        dialogs().message(ImportTitle, QStringLiteral("No Data To Import"), DialogIcon::Information);
        return;
    }
    if (m_linesModel->rowCount() == 0) {
        dialogs().message(ImportTitle, QStringLiteral("Press Show Data First"), DialogIcon::Information);
        return;
    }
    if (dialogs().question(ImportTitle, QStringLiteral("Do You Want To Import Clients Data To DataBase"),
                           DialogIcon::Question, DialogAnswer::No)
        != DialogAnswer::Yes)
        return;
    const ClientImport::Result result = ClientImport::Import(*m_context.db, ClientImport::Candidates(sheet()));
    dialogs().message(AppTitle(), ClientImport::FinishedText(result), DialogIcon::Information);
}

void ImportWindow::ShowHelp()
{
    const QString text = QStringLiteral(
        "How To use\r\n\r\n"
        "1-Chose Excel File Name\r\n2-Press (Load Excel File)\r\n3-Chose Sheet\r\n4-Press (Import Data)\r\n"
        "5-Press (Export Data)\r\n\r\nHelp");
    dialogs().message(QStringLiteral("Help"), text, DialogIcon::Information);
}
