#pragma once

#include "base/records/report_data.h"
#include "widgets/app/pellora_window.h"

#include <memory>

class GridBrowseView;
class ListExport;
class QDateEdit;
class QRadioButton;
class RowSet;

// The outbox report window: lists the outbox rows, all or those scheduled
// within a period, and prints and exports them.
class OutboxReportWindow : public PelloraWindow {
    Q_OBJECT
public:
    // The window's form name: its objectName() and its key among the open
    // windows.
    static constexpr char FormName[] = "ReportFrm";

    // The form names of its buttons (their objectName()), also for tests to
    // press them by.
    static constexpr char CsvButton[] = "PushButton1";
    static constexpr char CloseButton[] = "PushButton2";
    static constexpr char PdfButton[] = "PushButton3";
    static constexpr char ShowReportButton[] = "PushButton4";
    static constexpr char HtmlButton[] = "PushButton5";
    static constexpr char XmlButton[] = "PushButton6";
    static constexpr char ExcelButton[] = "PushButton7";
    static constexpr char ShowDataButton[] = "PushButton8";
    static constexpr char PrintGridButton[] = "PushButton9";

    explicit OutboxReportWindow(AppContext& context, QWidget* parent = nullptr);
    ~OutboxReportWindow() override;

    // Places the window, lists every outbox row and sets both dates to today.
    void Load() override;

    // "Show Data": the rows of the chosen period (or all), read again.
    void ShowDataNow();

    // The query of the rows the grid shows: what the report is given.
    const Report::Query& currentQuery() const { return m_currentQuery; }
    RowSet& rows() const { return *m_rows; }
    GridBrowseView* list() const { return m_list; }
    ListExport& exporter() const { return *m_export; }

private:
    void showReport();

    RowSet* m_rows = nullptr;
    GridBrowseView* m_list = nullptr;
    QDateEdit* m_start = nullptr;      // Dt1
    QDateEdit* m_end = nullptr;        // Dt2
    QRadioButton* m_showAll = nullptr; // OP1
    QRadioButton* m_period = nullptr;  // OP2
    std::unique_ptr<ListExport> m_export;
    Report::Query m_currentQuery;
};
