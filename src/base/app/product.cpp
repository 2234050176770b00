/*
 * Converts the title constant to a QString on each call.
 */
#include "base/app/product.h"

QString AppTitle()
{
    return QString::fromLatin1(ApplicationTitle);
}
