#pragma once

#include <QString>

class QCheckBox;
class RowNavigator;
class QLabel;
class QPushButton;
class QWidget;

// Small builders for the contacts windows' fixed layouts, in twips.
namespace ContactLayout {

void PlaceTwips(QWidget* widget, double left, double top, double width, double height);

QPushButton* Button(QWidget* parent, const QString& objectName, const QString& caption,
                    double left, double top, double width, double height);

// A caption label at its design position; its buddy is the field it names.
QLabel* Caption(QWidget* parent, const QString& text, QWidget* buddy, double left, double top,
                double width = 800, double height = 300);

// The "Filter" check box of the list windows: bold 8.25 pt, text RGB 0, 0, 192.
QCheckBox* FilterCheckBox(QWidget* parent, double left, double top, double width, double height);

// Moves a list's navigator (the data control with its record counter) onto
// the window at its design place, with narrow buttons so that the counter
// fits between them.
void PlaceNavigator(RowNavigator* navigator, QWidget* window, double left, double top, double width,
                    double height);

} // namespace ContactLayout
