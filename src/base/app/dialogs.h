#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QPagedPaintDevice;

enum class DialogIcon { None, Information, Question, Warning, Critical };
enum class DialogAnswer { Ok, Yes, No, Cancel };

// Every message box, question, input box and file dialog of the program goes
// through this seam, so that tests can script the answers. A window is handed
// its own Dialogs, bound to it: the window is the parent of every box shown
// through it, so the code that shows a box never names a widget.
// Texts are always shown as plain text.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A notice with an OK button only.
    virtual void message(const QString& title, const QString& text, DialogIcon icon) = 0;

    // A Yes/No question; defaultAnswer is the button that Enter presses.
    virtual DialogAnswer question(const QString& title, const QString& text, DialogIcon icon,
                                  DialogAnswer defaultAnswer) = 0;

    // A question with buttons of its own, their captions in order. Enter
    // presses defaultButton; Escape and the close box give escapeButton.
    // Returns the index of the button pressed.
    virtual int choice(const QString& title, const QString& text, DialogIcon icon, const QStringList& buttons,
                       int defaultButton, int escapeButton) = 0;

    // A box asking for one line of text; nullopt when cancelled.
    // heading and detail are the two texts shown above the line.
    virtual std::optional<QString> inputText(const QString& title, const QString& heading, const QString& detail,
                                             const QString& initial = QString()) = 0;

    // File dialogs; an empty result means cancelled.
    virtual QString openFileName(const QString& caption, const QString& folder, const QString& filter) = 0;
    virtual QString saveFileName(const QString& caption, const QString& folder, const QString& filter) = 0;

    // Paints every page on the device it is given (a printer) and returns
    // the number of pages. It may run several times (zoom, print), so it
    // holds what it paints.
    using PagePainter = std::function<int(QPagedPaintDevice& device)>;
    // A print preview of pages, from which the operator prints. It does not
    // block: it returns at once and stays open on its own.
    virtual void printPreview(const QString& title, const PagePainter& paint) = 0;
};
