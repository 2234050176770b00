/*
 * Colours and fonts the controls of a window and switches single fields between editable and
 * locked. Apply() is a single pass over the children that exist when it runs, while SetEditable()
 * can be called again at each change of mode. Locking uses the widget's own read-only state where
 * it has one; a QComboBox has none, so an event filter attached to it swallows the input that
 * would change its value.
 */
#include "widgets/app/window_look.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {

// Keeps a locked drop-down at its value while it stays enabled, so that it
// is drawn white and readable like a locked text field: no popup, no wheel,
// no keys that would choose another entry. Tab still moves the focus.
class DropDownLock : public QObject {
public:
    using QObject::QObject;

    // Finds the lock among the combo's children or creates it there, so repeated calls install one
    // filter and the combo deletes it.
    static DropDownLock* of(QComboBox* combo)
    {
        for (QObject* child : combo->children()) {
            // The class has no Q_OBJECT, so qobject_cast cannot be used here.
            if (auto* lock = dynamic_cast<DropDownLock*>(child))
                return lock;
        }
        auto* lock = new DropDownLock(combo);
        combo->installEventFilter(lock);
        return lock;
    }

    bool locked = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sees operator input only; setCurrentIndex() called from code still changes a
        // locked combo.
        if (!locked)
            return QObject::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel: return true;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            return key != Qt::Key_Tab && key != Qt::Key_Backtab;
        }
        default: return QObject::eventFilter(watched, event);
        }
    }
};

} // namespace

namespace WindowLook {

QFont FieldFont()
{
    QFont font;
    font.setFamilies(
        {QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(9.75);
    font.setBold(true);
    return font;
}

// findChildren() searches all levels, so labels and fields in nested containers are reached too;
// controls added later need another call.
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

// A widget of a type not listed below has no read-only state known here and is disabled instead
// when locked.
void SetEditable(QWidget* field, bool editable)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, editable ? Editable : ReadOnly);
    field->setPalette(palette);
    field->setAutoFillBackground(true);
    if (auto* combo = qobject_cast<QComboBox*>(field)) {
        // A drop-down is drawn on its button colour unless it has a text part.
        palette.setColor(QPalette::Button, editable ? Editable : ReadOnly);
        combo->setPalette(palette);
        // Undoes an earlier disable, since a disabled combo is drawn grey; the lock does the
        // blocking.
        combo->setEnabled(true);
        if (QLineEdit* text = combo->lineEdit())
            text->setReadOnly(!editable);
        DropDownLock::of(combo)->locked = !editable;
    } else if (auto* edit = qobject_cast<QLineEdit*>(field))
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
