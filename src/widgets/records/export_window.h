#pragma once

#include "widgets/app/pellora_window.h"

#include <memory>

class ListExport;
class QPushButton;

// The export window: writes the clients window's list to a CSV, HTML, XML,
// PDF or Excel file.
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
