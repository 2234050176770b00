#pragma once

#include "widgets/app/pellora_window.h"

#include <memory>

class ListExport;
class QPushButton;

// The export window: writes the client list to a CSV, HTML, XML, PDF or
// Excel file. CSV and HTML are the clients window's list as it shows it (its
// filter, its columns, its order) and XML every client that list holds. PDF
// and Excel are the clients list report instead, the document that "Print
// Clients List" previews: pages (or a workbook) of every client in name
// order, whatever the list shows. A report reads its rows by its own query,
// as its preview does, so the file and the print always agree.
class ExportWindow : public PelloraWindow {
    Q_OBJECT
public:
    // The window's form name: its objectName() and its key among the open
    // windows.
    static constexpr char FormName[] = "ExportFrm";

    // The form names of its buttons (their objectName()), also for tests to
    // press them by.
    static constexpr char CsvButton[] = "PushButton1";
    static constexpr char CloseButton[] = "PushButton2";
    static constexpr char PdfButton[] = "PushButton3";
    static constexpr char HtmlButton[] = "PushButton5";
    static constexpr char XmlButton[] = "PushButton6";
    static constexpr char ExcelButton[] = "PushButton7";

    explicit ExportWindow(AppContext& context, QWidget* parent = nullptr);
    ~ExportWindow() override;

    // Places the window.
    void Load() override;

    ListExport& exporter() const { return *m_export; }

private:
    std::unique_ptr<ListExport> m_export;
};
