#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <cmath>

// Sizes and positions of the window layouts are given in twips:
// 15 twips make one pixel at 96 dots per inch.
inline int TwipsToPixels(double twips)
{
    return static_cast<int>(std::lround(twips / 15.0));
}

inline double PixelsToTwips(int pixels)
{
    return pixels * 15.0;
}

// The rectangle in pixels of a layout rectangle given in twips.
inline QRect TwipsToPixelRect(double left, double top, double width, double height)
{
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

// The size in pixels of a layout size given in twips.
inline QSize TwipsToPixelSize(double width, double height)
{
    return QSize(TwipsToPixels(width), TwipsToPixels(height));
}
