#pragma once

#include "base/records/xls_reader.h"
#include "widgets/app/pellora_window.h"

class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QTableView;
class QTreeWidget;
class SheetModel;

// The Excel import window: adds clients to Person from a sheet of an
// Excel 97-2003 workbook, the first column as the name and the second as
// the phone.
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
    // "Reload" (LoadWorkbook): opens the workbook named in the file box,
    // lists its sheets and loads the first.
    void LoadWorkbook();
    // Selecting a sheet (LoadSheet): its rows in the preview, its columns in
    // the field list.
    void LoadSheet(int index);
    // "Show Data": the lines of the rows to import.
    void ShowData();
    // "Import Data": asks, then adds the rows of the sheet loaded; "No Data
    // To Import" when no rows to import are listed.
    void ImportData();
    // The help.
    void ShowHelp();

    QString workbookPath() const;
    const SheetData& sheet() const;
    QStringList fieldNames() const;
    QStringList importLines() const;
    QStringList sheetNames() const;

private:
    // Opens the workbook at path; the window changes only when it opens.
    bool openWorkbook(const QString& path);
    void clearSheet();

    XlsWorkbook m_workbook;
    bool m_sheetLoaded = false;
    QPlainTextEdit* m_path = nullptr; // Text1
    QComboBox* m_sheets = nullptr;    // cmbSheets
    QTableView* m_preview = nullptr;  // DataGrid1
    SheetModel* m_sheetModel = nullptr;
    QTreeWidget* m_fields = nullptr; // ListView2
    QListWidget* m_lines = nullptr;  // List1
};
