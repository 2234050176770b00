#pragma once

#include "base/records/xls_reader.h"
#include "widgets/app/pellora_window.h"

#include <QPointer>

#include <functional>
#include <vector>

class ImportLinesModel;
class QComboBox;
class QListView;
class QPlainTextEdit;
class QTableView;
class QTreeWidget;
class SheetModel;

// The Excel import window: adds clients to Person from a sheet of an
// Excel 97-2003 workbook, the first column of the sheet's table as the name
// and the second as the phone.
//
// The workbook is read by its helper process while the window's event loop
// goes on: the window shows that it is reading (a busy cursor, every control
// but Close disabled) until the reading ends; Close, or the close box, ends
// the helper and closes at once.
class ImportWindow : public PelloraWindow {
    Q_OBJECT
public:
    // The window's form name: its objectName() and its key among the open
    // windows.
    static constexpr char FormName[] = "frmImportback";

    // The form names of its buttons (their objectName()), also for tests to
    // press them by.
    static constexpr char ChooseDatabaseButton[] = "SSCommand1";
    static constexpr char ShowDataButton[] = "PushButton1";
    static constexpr char ImportButton[] = "PushButton2";
    static constexpr char ReloadButton[] = "PushButton3";
    static constexpr char CloseButton[] = "PushButton4";
    static constexpr char HelpButton[] = "PushButton7";

    explicit ImportWindow(AppContext& context, QWidget* parent = nullptr);
    ~ImportWindow() override;

    // Sets up the preview grid and places the window.
    void Load() override;

    // "DB": chooses a workbook, then loads it ("Reload").
    void ChooseWorkbook();
    // "Reload" (LoadWorkbook): starts opening the workbook named in the file
    // box; once read, its sheets are listed and the first is loaded.
    void LoadWorkbook();
    // Selecting a sheet (LoadSheet): starts reading it; once read, its rows
    // are in the preview and its columns in the field list.
    void LoadSheet(int index);
    // "Show Data": the lines of the rows to import.
    void ShowData();
    // "Import Data": asks, then adds the rows of the sheet loaded; "No Data
    // To Import" when the sheet has none, "Press Show Data First" when its
    // rows are not listed yet.
    void ImportData();
    // The help.
    void ShowHelp();

    QString workbookPath() const;
    const SheetData& sheet() const;
    QStringList fieldNames() const;
    QStringList importLines() const;
    QStringList sheetNames() const;
    // Whether the helper is reading a workbook or a sheet now.
    bool reading() const { return m_reading != nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Starts opening the workbook at path; the window changes only when it
    // opens.
    void openWorkbook(const QString& path);
    void workbookRead(const XlsReading& reading);
    void sheetRead(int index, XlsReading& reading);
    void clearSheet();
    // Waits for the reading in the event loop, showing that the window
    // reads; then runs the step that takes its answer.
    void await(XlsReading* reading, std::function<void(XlsReading&)> then);
    void showReading(bool reading);

    XlsWorkbook m_workbook;
    QPointer<XlsReading> m_reading;
    bool m_sheetLoaded = false;
    QPlainTextEdit* m_path = nullptr; // Text1
    QComboBox* m_sheets = nullptr;    // cmbSheets
    QTableView* m_preview = nullptr;  // DataGrid1
    SheetModel* m_sheetModel = nullptr;
    QTreeWidget* m_fields = nullptr; // ListView2
    QListView* m_lines = nullptr;    // List1
    ImportLinesModel* m_linesModel = nullptr;
    // Every control but Close: disabled while the window reads.
    std::vector<QWidget*> m_readingDisables;
};
