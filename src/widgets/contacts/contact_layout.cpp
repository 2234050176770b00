/*
 * Builds ready-made controls for fixed-layout windows from positions given in twips. The button,
 * label and check box builders create the widget with the given parent, which then owns it, set
 * its font or text rules, and leave the geometry to one shared conversion. The navigator is handed
 * in already made; it is moved to the window and narrowed there.
 */
#include "widgets/contacts/contact_layout.h"

#include "base/app/twips.h"
#include "widgets/app/window_look.h"
#include "widgets/browse/grid_browse_view.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace ContactLayout {

void PlaceTwips(QWidget* widget, double left, double top, double width, double height)
{
    widget->setGeometry(TwipsRect(left, top, width, height));
}

QPushButton* Button(QWidget* parent, const QString& objectName, const QString& caption,
                    double left, double top, double width, double height)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    // Inside a QDialog a push button is auto-default, and Enter typed in a field could press it.
    button->setAutoDefault(false);
    // The buttons' captions in the size of the original forms' buttons.
    QFont font = button->font();
    font.setPointSizeF(8.25);
    button->setFont(font);
    PlaceTwips(button, left, top, width, height);
    return button;
}

QLabel* Caption(QWidget* parent, const QString& text, QWidget* buddy, double left, double top,
                double width, double height)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    // With a buddy set, an ampersand in the text becomes a shortcut that moves the focus to that
    // field.
    label->setBuddy(buddy);
    PlaceTwips(label, left, top, width, height);
    return label;
}

QCheckBox* FilterCheckBox(QWidget* parent, double left, double top, double width, double height)
{
    auto* check = new QCheckBox(QStringLiteral("Filter"), parent);
    check->setObjectName(QStringLiteral("Check1"));
    QFont font = WindowLook::FieldFont();
    font.setPointSizeF(8.25);
    check->setFont(font);
    QPalette palette = check->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 192));
    check->setPalette(palette);
    PlaceTwips(check, left, top, width, height);
    return check;
}

void PlaceNavigator(RowNavigator* navigator, QWidget* window, double left, double top, double width,
                    double height)
{
    if (!navigator)
        return;
    // This must come before the placing, since the position counts from the new parent. setParent
    // also hides the widget, hence the show() at the end.
    navigator->setParent(window);
    navigator->setObjectName(QStringLiteral("Ado1"));
    navigator->setAccessibleName(QStringLiteral("Record navigator"));
    for (QToolButton* button : {navigator->firstButton(), navigator->previousButton(),
                                navigator->nextButton(), navigator->lastButton()})
        button->setFixedWidth(TwipsToPixels(210));
    if (QLabel* counter = navigator->counterLabel()) {
        // A minimum width set earlier would keep the counter from shrinking.
        counter->setMinimumWidth(0);
        QFont font = counter->font();
        font.setPointSizeF(8.25);
        counter->setFont(font);
    }
    PlaceTwips(navigator, left, top, width, height);
    navigator->show();
}

} // namespace ContactLayout
