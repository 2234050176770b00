#pragma once

#include "base/app/dialogs.h"

#include <QPointer>

class QWidget;

// The real dialogs: QMessageBox with plain text, exact titles, icons and
// default buttons; QFileDialog; a small input dialog; the print preview.
// Each is bound to a window, the parent of every box it shows (none for the
// boxes before the main window exists).
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* window = nullptr);

    void message(const QString& title, const QString& text, DialogIcon icon) override;
    DialogAnswer question(const QString& title, const QString& text, DialogIcon icon,
                          DialogAnswer defaultAnswer) override;
    int choice(const QString& title, const QString& text, DialogIcon icon, const QStringList& buttons,
               int defaultButton, int escapeButton) override;
    std::optional<QString> inputText(const QString& title, const QString& heading, const QString& detail,
                                     const QString& initial) override;
    QString openFileName(const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& folder, const QString& filter) override;
    // Qt's print preview on A4 portrait with 2 cm margins, window-modal.
    void printPreview(const QString& title, const PagePainter& paint) override;

private:
    QWidget* parent() const { return m_window.data(); }

    QPointer<QWidget> m_window;
};
