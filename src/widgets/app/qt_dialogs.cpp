#include "widgets/app/qt_dialogs.h"

#include "base/records/page_writer.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

QMessageBox::Icon toQt(DialogIcon icon)
{
    switch (icon) {
    case DialogIcon::Information: return QMessageBox::Information;
    case DialogIcon::Question: return QMessageBox::Question;
    case DialogIcon::Warning: return QMessageBox::Warning;
    case DialogIcon::Critical: return QMessageBox::Critical;
    case DialogIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// Room the caption bar takes besides its text: the icon and the buttons.
constexpr int CaptionBarExtra = 120;

// A message box is as wide as its text needs, with a little room for the
// title; under a short text the caption bar then cuts a longer title ("From:
// " and a whole international number). The box is made wide enough for the
// whole title in a bold caption font beside the caption bar's buttons.
void FitTitle(QMessageBox& box)
{
    QFont caption = box.font();
    caption.setBold(true);
    const int wanted = QFontMetrics(caption).horizontalAdvance(box.windowTitle()) + CaptionBarExtra;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

} // namespace

QtDialogs::QtDialogs(QWidget* window) : m_window(window) {}

void QtDialogs::message(const QString& title, const QString& text, DialogIcon icon)
{
    QMessageBox box(toQt(icon), title, text, QMessageBox::Ok, parent());
    box.setTextFormat(Qt::PlainText);
    FitTitle(box);
    box.exec();
}

DialogAnswer QtDialogs::question(const QString& title, const QString& text, DialogIcon icon, DialogAnswer defaultAnswer)
{
    QMessageBox box(toQt(icon), title, text, QMessageBox::Yes | QMessageBox::No, parent());
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultAnswer == DialogAnswer::Yes ? QMessageBox::Yes : QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    FitTitle(box);
    return box.exec() == QMessageBox::Yes ? DialogAnswer::Yes : DialogAnswer::No;
}

int QtDialogs::choice(const QString& title, const QString& text, DialogIcon icon, const QStringList& buttons,
                      int defaultButton, int escapeButton)
{
    QMessageBox box(toQt(icon), title, text, QMessageBox::NoButton, parent());
    box.setTextFormat(Qt::PlainText);
    QList<QPushButton*> made;
    for (int i = 0; i < buttons.size(); ++i) {
        // The escape button takes the reject role, so the close box gives it.
        made.append(
            box.addButton(buttons.at(i), i == escapeButton ? QMessageBox::RejectRole : QMessageBox::AcceptRole));
        made.last()->setObjectName(QStringLiteral("Choice%1").arg(i));
    }
    if (defaultButton >= 0 && defaultButton < made.size())
        box.setDefaultButton(made.at(defaultButton));
    if (escapeButton >= 0 && escapeButton < made.size())
        box.setEscapeButton(made.at(escapeButton));
    FitTitle(box);
    box.exec();
    const qsizetype pressed = made.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
    return pressed >= 0 ? int(pressed) : escapeButton;
}

std::optional<QString> QtDialogs::inputText(const QString& title, const QString& heading, const QString& detail,
                                            const QString& initial)
{
    QDialog dialog(parent());
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    auto* headingLabel = new QLabel(heading, &dialog);
    headingLabel->setTextFormat(Qt::PlainText);
    QFont bold = headingLabel->font();
    bold.setBold(true);
    headingLabel->setFont(bold);
    layout->addWidget(headingLabel);
    if (!detail.isEmpty()) {
        auto* detailLabel = new QLabel(detail, &dialog);
        detailLabel->setTextFormat(Qt::PlainText);
        detailLabel->setWordWrap(true);
        layout->addWidget(detailLabel);
    }
    auto* edit = new QLineEdit(initial, &dialog);
    edit->setAccessibleName(heading);
    headingLabel->setBuddy(edit);
    layout->addWidget(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return edit->text();
}

QString QtDialogs::openFileName(const QString& caption, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent(), caption, folder, filter);
}

QString QtDialogs::saveFileName(const QString& caption, const QString& folder, const QString& filter)
{
    // The exports say themselves what they do with a file that exists (the
    // HTML export appends to it), so the dialog asks nothing about it.
    return QFileDialog::getSaveFileName(parent(), caption, folder, filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

void QtDialogs::printPreview(const QString& title, const PagePainter& paint)
{
    auto* printer = new QPrinter(QPrinter::HighResolution);
    printer->setPageLayout(Report::StandardPageLayout());
    printer->setDocName(title);
    auto* dialog = new QPrintPreviewDialog(printer, parent());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title.isEmpty() ? QStringLiteral("Print Preview") : title);
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                     [paint](QPrinter* device) { paint(*device); });
    QObject::connect(dialog, &QObject::destroyed, [printer] { delete printer; });
    dialog->setWindowModality(Qt::WindowModal);
    dialog->resize(900, 700);
    dialog->open();
}
