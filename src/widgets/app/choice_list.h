#pragma once

#include <QComboBox>
#include <QString>
#include <QStringList>

// A drop-down list of fixed choices that can also show a text that is none
// of its entries (a value stored elsewhere): that text is shown with no entry
// chosen and given back unchanged by text(), never taken as a position.
// Nothing can be typed into it.
class ChoiceList : public QComboBox {
    Q_OBJECT
public:
    explicit ChoiceList(QWidget* parent = nullptr);

    // Chooses the entry equal to text (case included); any other text is
    // shown as it is, with no entry chosen.
    void setText(const QString& text);
    // The chosen entry's text, or the text shown when none is chosen.
    QString text() const;

private:
    QString m_shown;
};
