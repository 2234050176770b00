#pragma once

#include "base/app/dialogs.h"
#include "base/app/product.h"

#include <QString>

// A message for the operator: title, text and icon, shown through Dialogs
// with an OK button. Checks and guards return one instead of showing it, so
// that logic stays widget-free and tests compare what would be shown.
struct Notice {
    QString title;
    QString text;
    DialogIcon icon = DialogIcon::Information;

    // The usual notice: the application title and the information icon.
    static Notice info(const QString& text) { return Notice{AppTitle(), text, DialogIcon::Information}; }
    // A failed save or delete: the application title and the critical icon.
    static Notice critical(const QString& text) { return Notice{AppTitle(), text, DialogIcon::Critical}; }

    bool operator==(const Notice&) const = default;
};

// Shows the notice as a plain-text box with an OK button.
void ShowNotice(Dialogs& dialogs, const Notice& notice);
