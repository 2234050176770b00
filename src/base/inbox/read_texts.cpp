#include "base/inbox/read_texts.h"

#include "base/app/product.h"
#include "base/device/gsm_device.h"
#include "base/device/session_setup.h"

QString MessagesCountText(int count, int failed, const QString& failedVerb)
{
    QString text = TotalMessagesText(count, false);
    if (failed > 0)
        text += QStringLiteral(" (%1 %2, Left On The Device)").arg(failed).arg(failedVerb);
    return text;
}

QString ErrorEndText(const QString& lead, const ErrorRecord& error)
{
    return lead + error.description;
}

ErrorRecord ErrorRecordOf(const std::exception& error)
{
    if (const auto* app = dynamic_cast<const AppError*>(&error))
        return app->record();
    // Other exceptions carry only their text, so the number and the title are filled in here.
    return ErrorRecord{ErrorNumber::InvalidPropertyValue, QString::fromLocal8Bit(error.what()), AppTitle()};
}

QString DeviceGoneText(const GsmDevice& device)
{
    return CantConnectText() + QStringLiteral(": ") + device.LastErrorText();
}
