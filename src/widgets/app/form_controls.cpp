#include "widgets/app/form_controls.h"

#include "base/app/twips.h"
#include "widgets/app/window_look.h"

#include <QCheckBox>
#include <QToolButton>

namespace FormControls {

QLabel* Caption(QWidget* parent, const QString& text, const QRect& geometry, QWidget* buddy)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(geometry);
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

QLabel* PlainLabel(QWidget* parent, const char* name, const QRect& geometry, const QString& what)
{
    auto* label = Make<QLabel>(parent, name, geometry);
    label->setTextFormat(Qt::PlainText);
    TellsItsText(label, what);
    return label;
}

QLabel* StatusLine(QWidget* parent, const char* name, const QRect& geometry)
{
    const QString status = QStringLiteral("Status");
    QLabel* label = PlainLabel(parent, name, geometry, status);
    label->setText(status);
    return label;
}

void TellsItsText(QLabel* label, const QString& what)
{
    label->setAccessibleName(QString());
    label->setAccessibleDescription(what);
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    auto* button = Make<QPushButton>(parent, name, geometry);
    button->setText(text);
    return button;
}

QPushButton* FormButton(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    QPushButton* button = Button(parent, name, text, geometry);
    button->setAutoDefault(false);
    QFont font = button->font();
    font.setPointSizeF(8.25);
    button->setFont(font);
    return button;
}

QCheckBox* FilterCheckBox(QWidget* parent, const QRect& geometry)
{
    auto* check = Make<QCheckBox>(parent, "Check1", geometry);
    check->setText(QStringLiteral("Filter"));
    QFont font = WindowLook::FieldFont();
    font.setPointSizeF(8.25);
    check->setFont(font);
    QPalette palette = check->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 192));
    check->setPalette(palette);
    return check;
}

} // namespace FormControls
