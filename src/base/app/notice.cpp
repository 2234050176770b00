/*
 * Passes a notice's parts unchanged to the dialogs seam.
 */
#include "base/app/notice.h"

#include "base/app/product.h"

void ShowNotice(Dialogs& dialogs, QWidget* parent, const Notice& notice)
{
    dialogs.message(parent, notice.title, notice.text, notice.icon);
}
