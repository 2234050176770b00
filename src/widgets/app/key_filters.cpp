/*
 * Restricts what can be typed into a widget by watching its key presses before it sees them. The
 * four public functions differ only in the KeyKind they hand to install(). In eventFilter, true
 * discards the key and false lets the widget handle it. Each character is judged on its own, not
 * against the text already in the widget.
 */
#include "widgets/app/key_filters.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>

namespace {

enum class KeyKind { Number, Digit, Phone, None };

class KeyFilter : public QObject {
public:
    KeyFilter(KeyKind kind, QObject* parent) : QObject(parent), m_kind(kind) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        // Needed ahead of the printable test below: these keys carry no printable text and would
        // pass there even for KeyKind::None.
        if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)
            return m_kind == KeyKind::None;
        const QString text = key->text();
        if (text.isEmpty() || !text.at(0).isPrint())
            return false; // navigation and shortcuts pass
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
            // Shortcuts (copy, paste...) pass in text boxes, never in lists.
            return m_kind == KeyKind::None;
        }
        // One key event can carry several characters, and a single disallowed one discards them
        // all: with Digit, "12" passes and "1a" does not.
        for (const QChar c : text) {
            if (!allowed(c))
                return true;
        }
        return false;
    }

private:
    bool allowed(QChar c) const
    {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        switch (m_kind) {
        case KeyKind::Digit: return digit;
        case KeyKind::Number: return digit || c == QLatin1Char('.');
        case KeyKind::Phone: return digit || c == QLatin1Char('.') || c == QLatin1Char('+') || c == QLatin1Char('-');
        case KeyKind::None: return false;
        }
        return false;
    }

    KeyKind m_kind;
};

// The widget is the filter's parent, so the filter lives as long as the widget and needs no
// removal.
void install(QWidget* widget, KeyKind kind)
{
    widget->installEventFilter(new KeyFilter(kind, widget));
}

} // namespace

void AllowNumberKeys(QWidget* box)
{
    install(box, KeyKind::Number);
}
void AllowDigitKeys(QWidget* box)
{
    install(box, KeyKind::Digit);
}
void AllowPhoneKeys(QWidget* box)
{
    install(box, KeyKind::Phone);
}
void BlockAllKeys(QWidget* list)
{
    install(list, KeyKind::None);
}
