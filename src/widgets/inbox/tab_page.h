#pragma once

#include "base/app/twips.h"

#include <QRect>

// Positions on a tab page of the inbox windows are given in twips from the
// tab control's corner; the page itself starts below the tab bar.
inline QRect TabPageRect(double left, double top, double width, double height)
{
    constexpr double tabBarTwips = 300;
    constexpr double borderTwips = 60;
    return TwipsToPixelRect(left - borderTwips, top - tabBarTwips, width, height);
}
