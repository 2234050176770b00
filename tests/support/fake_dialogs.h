#pragma once

#include "base/app/dialogs.h"

#include <QList>
#include <QQueue>
#include <QString>

#include <functional>
#include <memory>

class QObject;

// Records every dialog the code under test shows and answers from a script.
// A question with no scripted answer gets its default button, a choice the
// button Escape gives; a file dialog with no scripted name is cancelled; an
// input box with none is cancelled.
//
// It is itself a Dialogs bound to no window; boundTo() gives the Dialogs of a
// window, which record into the same calls (with that window) and take the
// same script, so a test sees every window's boxes in the order shown.
class FakeDialogs : public Dialogs {
public:
    enum class Kind { Message, Question, Choice, Input, OpenFile, SaveFile, PrintPreview };
    struct Call {
        Kind kind;
        QString title;
        QString text;
        DialogIcon icon = DialogIcon::None;
        DialogAnswer defaultAnswer = DialogAnswer::Ok;
        // File dialogs: the filter and the folder (or file) they start at.
        QString filter;
        QString folder;
        // A choice: its buttons, and the one Escape and the close box give
        // (defaultButton is the one Enter presses).
        QStringList buttons;
        int defaultButton = -1;
        int escapeButton = -1;
        // The window the box was shown over (its Dialogs' window); null for
        // a box bound to no window.
        const QObject* window = nullptr;
    };

    // The Dialogs of window, recording here.
    std::unique_ptr<Dialogs> boundTo(const QObject* window);

    void message(const QString& title, const QString& text, DialogIcon icon) override;
    DialogAnswer question(const QString& title, const QString& text, DialogIcon icon,
                          DialogAnswer defaultAnswer) override;
    std::optional<QString> inputText(const QString& title, const QString& heading, const QString& detail,
                                     const QString& initial) override;
    // Answered from choices (the index of the button); with none scripted,
    // the button Escape gives.
    int choice(const QString& title, const QString& text, DialogIcon icon, const QStringList& buttons,
               int defaultButton, int escapeButton) override;
    QString openFileName(const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& folder, const QString& filter) override;
    // Shows nothing: records the title and keeps the painter, so that a test
    // can paint the pages (see previews).
    void printPreview(const QString& title, const PagePainter& paint) override;

    QList<Call> calls;
    QQueue<DialogAnswer> answers;
    QQueue<int> choices;
    // Runs once, inside the next question, before it is answered: what the
    // program does while a question is on screen (a timer's send session, a
    // poll).
    std::function<void()> whileAsking;
    QQueue<std::optional<QString>> inputs;
    QQueue<QString> fileNames;
    // The painter of every preview shown, in order.
    QList<PagePainter> previews;

    // The texts of the messages shown, in order.
    QStringList messageTexts() const;
    const Call* last() const { return calls.isEmpty() ? nullptr : &calls.last(); }
    void clear() { calls.clear(); }

private:
    class Bound;

    void record(const QObject* window, Call call);
    DialogAnswer answer(const QObject* window, Call call);
    int choose(const QObject* window, Call call);
};
