#include "base/app/notice.h"

#include "base/app/product.h"

void ShowNotice(Dialogs& dialogs, const Notice& notice)
{
    dialogs.message(notice.title, notice.text, notice.icon);
}
