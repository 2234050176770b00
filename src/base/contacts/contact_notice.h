#pragma once

#include "base/app/dialogs.h"

#include <QString>

// A message that a check or guard of the contacts windows shows: its title,
// text and icon, ready for the Dialogs seam.
struct ContactNotice {
    QString title;
    QString text;
    DialogIcon icon = DialogIcon::Information;

    bool operator==(const ContactNotice&) const = default;
};
