#pragma once

#include <QColor>
#include <QFont>

class QWidget;

// The shared look of every window but the main and start-up windows.
namespace WindowLook {
inline const QColor Background{142, 173, 219};
inline const QColor LabelText{0, 0, 255};
inline const QColor Editable{255, 255, 192};
inline const QColor ReadOnly{255, 255, 255};
inline const QColor GridAlternate{228, 250, 254};

// Bold 9.75-point "MS Sans Serif" (or the nearest sans-serif face here).
QFont FieldFont();

// Background, blue labels and the field font on window and its children.
void Apply(QWidget* window);

// Light yellow and unlocked, or white and locked. A locked field stays
// enabled and readable; a locked drop-down keeps its value (no popup, wheel
// or choosing keys) instead of turning grey.
void SetEditable(QWidget* field, bool editable);
} // namespace WindowLook
