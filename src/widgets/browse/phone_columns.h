#pragma once

#include <QString>

#include <functional>

class QTableView;

// A phone column shows a whole international number ("+" and 15 digits) in
// every grid of the program: whatever width a window, a new model or the
// operator gives it, it never becomes narrower. isPhone says which sections
// hold phones; it is asked again whenever the view's model is reset.
void KeepPhoneColumnsWhole(QTableView* view, std::function<bool(int section)> isPhone);

// Whether a column's field or heading names a phone: it ends in "tel" or
// "phone", letter case aside.
bool NamesAPhone(const QString& name);
