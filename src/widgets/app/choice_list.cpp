#include "widgets/app/choice_list.h"

#include "base/app/error_record.h"
#include "widgets/app/key_filters.h"

#include <QPalette>

ChoiceList::ChoiceList(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    BlockAllKeys(this);
    // The text of no entry is shown like any chosen text, not greyed out.
    QPalette p = palette();
    p.setColor(QPalette::PlaceholderText, p.color(QPalette::ButtonText));
    setPalette(p);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) {
            m_shown.clear();
            setPlaceholderText(QString());
        }
    });
}

ChoiceList::ChoiceList(const QStringList& choices, QWidget* parent) : ChoiceList(parent)
{
    setChoices(choices);
}

void ChoiceList::setChoices(const QStringList& choices)
{
    clear();
    addItems(choices);
    // Adding entries to an empty combo box can choose the first one by itself, so the choice is
    // removed again.
    setCurrentIndex(-1);
    m_shown.clear();
    setPlaceholderText(QString());
}

void ChoiceList::setPosition(int position)
{
    // With three entries, 0 to 2 are accepted; -1 and 3 throw before the choice changes.
    if (position < 0 || position >= count())
        throw AppError(ErrorNumber::InvalidPropertyValue, QStringLiteral("Invalid property value"));
    setCurrentIndex(position);
}

void ChoiceList::setText(const QString& text)
{
    const int index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        setCurrentIndex(index);
        return;
    }
    // Qt chooses the first entry when an empty placeholder replaces another
    // while none is chosen: the placeholder first, then none chosen.
    setPlaceholderText(text);
    setCurrentIndex(-1);
    m_shown = text;
}

QString ChoiceList::text() const
{
    return currentIndex() >= 0 ? currentText() : m_shown;
}
