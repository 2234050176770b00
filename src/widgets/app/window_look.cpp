#include "widgets/app/window_look.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace WindowLook {

QFont FieldFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(9.75);
    font.setBold(true);
    return font;
}

void Apply(QWidget* window)
{
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, Background);
    window->setPalette(palette);
    const QFont font = FieldFont();
    for (QLabel* label : window->findChildren<QLabel*>()) {
        QPalette lp = label->palette();
        lp.setColor(QPalette::WindowText, LabelText);
        label->setPalette(lp);
        label->setFont(font);
    }
    for (QLineEdit* edit : window->findChildren<QLineEdit*>())
        edit->setFont(font);
    for (QComboBox* combo : window->findChildren<QComboBox*>())
        combo->setFont(font);
    for (QTextEdit* edit : window->findChildren<QTextEdit*>())
        edit->setFont(font);
    for (QPlainTextEdit* edit : window->findChildren<QPlainTextEdit*>())
        edit->setFont(font);
}

void SetEditable(QWidget* field, bool editable)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, editable ? Editable : ReadOnly);
    field->setPalette(palette);
    field->setAutoFillBackground(true);
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->setReadOnly(!editable);
    else if (auto* text = qobject_cast<QTextEdit*>(field))
        text->setReadOnly(!editable);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        plain->setReadOnly(!editable);
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(field))
        spin->setReadOnly(!editable);
    else
        field->setEnabled(editable);
}

} // namespace WindowLook
