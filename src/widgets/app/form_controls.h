#pragma once

#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QWidget>

class QCheckBox;
class QFontMetricsF;

// Builders for the controls of a fixed-layout window. Geometry is in pixels;
// windows give their design positions in twips through TwipsToPixelRect:
//
//     using namespace FormControls;
//     m_name = Make<QLineEdit>(this, "Text1", TwipsToPixelRect(960, 90, 4815, 360));
//     Caption(this, QStringLiteral("Group"), TwipsToPixelRect(90, 120, 800, 300), m_name);
//     m_addButton = FormButton(this, AddButton, QStringLiteral("Add New"), TwipsToPixelRect(...));
//
// The object name is the control's given name, which tests look it up by; a
// window names its buttons' names in public constants (AddButton above), and
// tests press them through those.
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
QLabel* Caption(QWidget* parent, const QString& text, const QRect& geometry, QWidget* buddy = nullptr);

// A label the program writes (a value shown, an outcome): its given name,
// plain text, empty until written. Its accessible name is left to what it
// shows, so that a screen reader is told each new text (Qt tells a label's
// change of text only while no name is fixed); what tells what the label
// shows ("Encoding"), as its accessible description.
QLabel* PlainLabel(QWidget* parent, const char* name, const QRect& geometry, const QString& what = QString());

// The label of a status line: one line as tall as the form makes it, which
// keeps the whole text it is given (text(), and so its accessible name) but
// shows a text wider than the line shortened: a path in it loses its middle
// first, so that what went wrong and the reason after the path stay in
// sight; a text without a path, or one still too wide, loses its middle.
// Line breaks show as blanks. While the text is shortened, the tool tip
// shows it whole.
class StatusLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    // What the line shows of text() at its present width and font.
    QString shownText() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// The text a line of this width shows of text, as StatusLabel shortens it.
QString StatusLineText(const QString& text, const QFontMetricsF& metrics, qreal width);

// The status line of a window: a StatusLabel that tells its text, described
// as "Status", showing "Status" until the window writes an outcome.
QLabel* StatusLine(QWidget* parent, const char* name, const QRect& geometry);

// Makes a label the program writes tell its text: no fixed accessible name,
// what in its accessible description. For labels not built by PlainLabel.
void TellsItsText(QLabel* label, const QString& what);

// A push button in the window's font.
QPushButton* Button(QWidget* parent, const char* name, const QString& text, const QRect& geometry);

// A push button of the list and data-entry windows: 8.25 pt captions, the
// size of the design's buttons, never pressed by Enter elsewhere.
QPushButton* FormButton(QWidget* parent, const char* name, const QString& text, const QRect& geometry);

// The "Filter" check box of the list windows ("Check1"): bold 8.25 pt, text
// RGB 0, 0, 192.
QCheckBox* FilterCheckBox(QWidget* parent, const QRect& geometry);

} // namespace FormControls
