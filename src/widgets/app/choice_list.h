#pragma once

#include <QComboBox>
#include <QString>
#include <QStringList>

// A drop-down list of fixed choices that can also show a text that is none
// of its entries (a value stored elsewhere): that text is shown with no entry
// chosen and given back unchanged by text(), never taken as a position.
// Nothing can be typed into it. Used wherever the design has a drop-down
// list of fixed choices (the device settings, the composers' and the keyword
// editor's lists, the memory list of the interactive window).
class ChoiceList : public QComboBox {
    Q_OBJECT
public:
    explicit ChoiceList(QWidget* parent = nullptr);
    ChoiceList(const QStringList& choices, QWidget* parent = nullptr);

    // Replaces the entries; none is chosen afterwards.
    void setChoices(const QStringList& choices);

    // Chooses the entry at this position (0 the first), as a stored
    // position is shown. A position the list does not have throws AppError
    // (invalid property value), so that a load showing it fails.
    void setPosition(int position);
    // The chosen position, -1 when none.
    int position() const { return currentIndex(); }

    // Chooses the entry equal to text (case included); any other text is
    // shown as it is, with no entry chosen.
    void setText(const QString& text);
    // The chosen entry's text, or the text shown when none is chosen.
    QString text() const;

private:
    QString m_shown;
};
