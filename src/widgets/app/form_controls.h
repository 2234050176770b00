#pragma once

#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QWidget>

// Small builders for the controls of a fixed-layout window.
namespace FormControls {

// A control of kind W with its object name and geometry.
template <class W>
W* Make(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

// A caption label (plain text), buddy of the field it names.
inline QLabel* Caption(QWidget* parent, const QString& text, const QRect& geometry,
                       QWidget* buddy = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(geometry);
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

inline QPushButton* Button(QWidget* parent, const char* name, const QString& text,
                           const QRect& geometry)
{
    auto* button = Make<QPushButton>(parent, name, geometry);
    button->setText(text);
    return button;
}

} // namespace FormControls
