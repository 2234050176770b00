#include "widgets/app/form_controls.h"

#include "base/app/twips.h"
#include "widgets/app/window_look.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>

namespace FormControls {

// Unlike the other builders it sets no object name. With a buddy, an "&" in the text marks the
// access letter that moves the focus to that field.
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

namespace {

bool IsPathToken(QStringView token)
{
    return token.size() > 1 && (token.contains(QLatin1Char('/')) || token.contains(QLatin1Char('\\')));
}

// The text on one line: its line breaks as blanks.
QString OneLine(const QString& text)
{
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (const QChar breakChar :
         {QChar(u'\r'), QChar(u'\n'), QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator)})
        line.replace(breakChar, QLatin1Char(' '));
    return line;
}

} // namespace

QString StatusLineText(const QString& text, const QFontMetricsF& metrics, qreal width)
{
    const QString line = OneLine(text);
    if (metrics.horizontalAdvance(line) <= width)
        return line;

    // The longest path of the text gives up its middle.
    qsizetype pathStart = -1, pathLength = 0;
    for (qsizetype start = 0; start < line.size();) {
        qsizetype end = line.indexOf(QLatin1Char(' '), start);
        if (end < 0)
            end = line.size();
        if (end - start > pathLength && IsPathToken(QStringView(line).sliced(start, end - start))) {
            pathStart = start;
            pathLength = end - start;
        }
        start = end + 1;
    }
    if (pathStart >= 0) {
        const QString before = line.left(pathStart);
        const QString path = line.mid(pathStart, pathLength);
        const QString after = line.mid(pathStart + pathLength);
        const QString ellipsis(QChar(0x2026));
        // The path keeps at least an ellipsis and a few letters each side.
        const qreal least = metrics.horizontalAdvance(ellipsis + path.left(3) + path.right(3));
        // Its last part, the file's name, stays whole while the folders
        // leave room for it.
        const qsizetype lastSlash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
        const QString folders = path.left(lastSlash);
        const QString name = path.mid(lastSlash);
        qreal room = width - metrics.horizontalAdvance(before) - metrics.horizontalAdvance(after);
        while (room >= least) {
            const qreal foldersRoom = room - metrics.horizontalAdvance(name);
            const QString shortened = foldersRoom >= metrics.horizontalAdvance(ellipsis + folders.left(3))
                ? metrics.elidedText(folders, Qt::ElideMiddle, foldersRoom) + name
                : metrics.elidedText(path, Qt::ElideMiddle, room);
            const QString shown = before + shortened + after;
            if (metrics.horizontalAdvance(shown) <= width)
                return shown;
            room -= 1; // the parts measured alone may differ by a pixel
        }
    }
    return metrics.elidedText(line, Qt::ElideMiddle, width);
}

QString StatusLabel::shownText() const
{
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    return StatusLineText(text(), QFontMetricsF(font()), area.width());
}

bool StatusLabel::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const QString whole = text();
        if (shownText() != OneLine(whole))
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), whole, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}

void StatusLabel::paintEvent(QPaintEvent* event)
{
    const QString shown = shownText();
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const int align = int(QStyle::visualAlignment(layoutDirection(), alignment())) | Qt::TextSingleLine;
    style()->drawItemText(&painter, area, align, palette(), isEnabled(), shown, foregroundRole());
}

QLabel* StatusLine(QWidget* parent, const char* name, const QRect& geometry)
{
    const QString status = QStringLiteral("Status");
    auto* label = Make<StatusLabel>(parent, name, geometry);
    label->setTextFormat(Qt::PlainText);
    TellsItsText(label, status);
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
    // In a dialog a push button is auto-default, and Enter could press it while the focus is in a
    // field.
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
    // Recolours only the text; the rest of the palette stays the control's own.
    palette.setColor(QPalette::WindowText, QColor(0, 0, 192));
    check->setPalette(palette);
    return check;
}

} // namespace FormControls
