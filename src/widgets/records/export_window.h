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

    explicit ExportWindow(AppContext& context, QWidget* parent = nullptr);
    ~ExportWindow() override;

    // Places the window.
    void Load() override;

    ListExport& exporter() const { return *m_export; }

private:
    std::unique_ptr<ListExport> m_export;
};
