#pragma once

#include "base/app/dialogs.h"

// The real dialogs: QMessageBox with plain text, exact titles, icons and
// default buttons; QFileDialog; a small input dialog; the print preview.
class QtDialogs : public Dialogs {
public:
    void message(QWidget* parent, const QString& title, const QString& text, DialogIcon icon) override;
    DialogAnswer question(QWidget* parent, const QString& title, const QString& text, DialogIcon icon,
                          DialogAnswer defaultAnswer) override;
    std::optional<QString> inputText(QWidget* parent, const QString& title, const QString& heading,
                                     const QString& detail, const QString& initial) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override;
    // Qt's print preview on A4 portrait with 2 cm margins, window-modal.
    void printPreview(QWidget* parent, const QString& title, const PagePainter& paint) override;
};
