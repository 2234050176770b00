#include "base/app/notice.h"

#include "base/app/product.h"

QString AppTitle()
{
    return QString::fromLatin1(ApplicationTitle);
}

void ShowNotice(Dialogs& dialogs, QWidget* parent, const Notice& notice)
{
    dialogs.message(parent, notice.title, notice.text, notice.icon);
}
