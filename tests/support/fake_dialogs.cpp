#include "support/fake_dialogs.h"

#include <utility>

// The Dialogs of one window: each call is recorded in the shared log with
// the window, and answered from the shared script.
class FakeDialogs::Bound : public Dialogs {
public:
    Bound(FakeDialogs& log, const QObject* window) : m_log(log), m_window(window) {}

    void message(const QString& title, const QString& text, DialogIcon icon) override
    {
        m_log.record(m_window, {Kind::Message, title, text, icon, DialogAnswer::Ok});
    }
    DialogAnswer question(const QString& title, const QString& text, DialogIcon icon,
                          DialogAnswer defaultAnswer) override
    {
        return m_log.answer(m_window, {Kind::Question, title, text, icon, defaultAnswer});
    }
    int choice(const QString& title, const QString& text, DialogIcon icon, const QStringList& buttons,
               int defaultButton, int escapeButton) override
    {
        Call call{Kind::Choice, title, text, icon};
        call.buttons = buttons;
        call.defaultButton = defaultButton;
        call.escapeButton = escapeButton;
        return m_log.choose(m_window, std::move(call));
    }
    std::optional<QString> inputText(const QString& title, const QString& heading, const QString& detail,
                                     const QString&) override
    {
        m_log.record(m_window, {Kind::Input, title, heading + QLatin1Char('\n') + detail});
        return m_log.inputs.isEmpty() ? std::nullopt : m_log.inputs.dequeue();
    }
    QString openFileName(const QString& caption, const QString& folder, const QString& filter) override
    {
        m_log.record(m_window,
                     {Kind::OpenFile, caption, QString(), DialogIcon::None, DialogAnswer::Ok, filter, folder});
        return m_log.fileNames.isEmpty() ? QString() : m_log.fileNames.dequeue();
    }
    QString saveFileName(const QString& caption, const QString& folder, const QString& filter) override
    {
        m_log.record(m_window,
                     {Kind::SaveFile, caption, QString(), DialogIcon::None, DialogAnswer::Ok, filter, folder});
        return m_log.fileNames.isEmpty() ? QString() : m_log.fileNames.dequeue();
    }
    void printPreview(const QString& title, const PagePainter& paint) override
    {
        m_log.record(m_window, {Kind::PrintPreview, title});
        m_log.previews.append(paint);
    }

private:
    FakeDialogs& m_log;
    const QObject* m_window;
};

std::unique_ptr<Dialogs> FakeDialogs::boundTo(const QObject* window)
{
    return std::make_unique<Bound>(*this, window);
}

void FakeDialogs::record(const QObject* window, Call call)
{
    call.window = window;
    calls.append(std::move(call));
}

DialogAnswer FakeDialogs::answer(const QObject* window, Call call)
{
    const DialogAnswer defaultAnswer = call.defaultAnswer;
    record(window, std::move(call));
    if (whileAsking)
        std::exchange(whileAsking, {})();
    return answers.isEmpty() ? defaultAnswer : answers.dequeue();
}

int FakeDialogs::choose(const QObject* window, Call call)
{
    const int escape = call.escapeButton;
    record(window, std::move(call));
    if (whileAsking)
        std::exchange(whileAsking, {})();
    return choices.isEmpty() ? escape : choices.dequeue();
}

void FakeDialogs::message(const QString& title, const QString& text, DialogIcon icon)
{
    Bound(*this, nullptr).message(title, text, icon);
}

DialogAnswer FakeDialogs::question(const QString& title, const QString& text, DialogIcon icon,
                                   DialogAnswer defaultAnswer)
{
    return Bound(*this, nullptr).question(title, text, icon, defaultAnswer);
}

int FakeDialogs::choice(const QString& title, const QString& text, DialogIcon icon, const QStringList& buttons,
                        int defaultButton, int escapeButton)
{
    return Bound(*this, nullptr).choice(title, text, icon, buttons, defaultButton, escapeButton);
}

std::optional<QString> FakeDialogs::inputText(const QString& title, const QString& heading, const QString& detail,
                                              const QString& initial)
{
    return Bound(*this, nullptr).inputText(title, heading, detail, initial);
}

QString FakeDialogs::openFileName(const QString& caption, const QString& folder, const QString& filter)
{
    return Bound(*this, nullptr).openFileName(caption, folder, filter);
}

QString FakeDialogs::saveFileName(const QString& caption, const QString& folder, const QString& filter)
{
    return Bound(*this, nullptr).saveFileName(caption, folder, filter);
}

void FakeDialogs::printPreview(const QString& title, const PagePainter& paint)
{
    Bound(*this, nullptr).printPreview(title, paint);
}

QStringList FakeDialogs::messageTexts() const
{
    QStringList texts;
    for (const Call& call : calls) {
        if (call.kind == Kind::Message)
            texts << call.text;
    }
    return texts;
}
