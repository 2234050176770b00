#include "support/fake_dialogs.h"

#include <utility>

void FakeDialogs::message(QWidget*, const QString& title, const QString& text, DialogIcon icon)
{
    calls.append({Kind::Message, title, text, icon, DialogAnswer::Ok});
}

DialogAnswer FakeDialogs::question(QWidget*, const QString& title, const QString& text, DialogIcon icon,
                                   DialogAnswer defaultAnswer)
{
    calls.append({Kind::Question, title, text, icon, defaultAnswer});
    if (whileAsking)
        std::exchange(whileAsking, {})();
    return answers.isEmpty() ? defaultAnswer : answers.dequeue();
}

std::optional<QString> FakeDialogs::inputText(QWidget*, const QString& title, const QString& heading,
                                              const QString& detail, const QString&)
{
    calls.append({Kind::Input, title, heading + QLatin1Char('\n') + detail, DialogIcon::None, DialogAnswer::Ok});
    return inputs.isEmpty() ? std::nullopt : inputs.dequeue();
}

QString FakeDialogs::openFileName(QWidget*, const QString& caption, const QString& folder, const QString& filter)
{
    calls.append({Kind::OpenFile, caption, QString(), DialogIcon::None, DialogAnswer::Ok, filter, folder});
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QString FakeDialogs::saveFileName(QWidget*, const QString& caption, const QString& folder, const QString& filter)
{
    calls.append({Kind::SaveFile, caption, QString(), DialogIcon::None, DialogAnswer::Ok, filter, folder});
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

void FakeDialogs::printPreview(QWidget*, const QString& title, const PagePainter& paint)
{
    calls.append({Kind::PrintPreview, title, QString(), DialogIcon::None, DialogAnswer::Ok});
    previews.append(paint);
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
