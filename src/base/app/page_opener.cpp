#include "base/app/page_opener.h"

#include <QFileInfo>
#include <QProcess>

PageOpener::PageOpener(QObject* parent) : QObject(parent), m_program(QStringLiteral("xdg-open")) {}

PageOpener::~PageOpener()
{
    // An opener still running (it may wait on the browser it started) is
    // ended with this object; the browser stays, and no notice comes.
    for (QProcess* process : findChildren<QProcess*>(Qt::FindDirectChildrenOnly))
        process->disconnect(this);
}

void PageOpener::setOpenerProgram(const QString& program)
{
    m_program = program;
}

void PageOpener::open(const QString& path)
{
    if (!QFileInfo(path).isFile()) {
        emit failed(MissingPageNotice(path));
        return;
    }
    launch(path, NoBrowserNotice(path));
}

void PageOpener::openAddress(const QString& address)
{
    launch(address, NoBrowserForAddressNotice(address));
}

void PageOpener::launch(const QString& target, const Notice& whenFailed)
{
    auto* process = new QProcess(this);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    connect(process, &QProcess::errorOccurred, this, [this, process, whenFailed](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        emit failed(whenFailed);
        process->deleteLater();
    });
    connect(process, &QProcess::finished, this, [this, process, whenFailed](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0)
            emit failed(whenFailed);
        process->deleteLater();
    });
    process->start(m_program, {target});
}

Notice PageOpener::MissingPageNotice(const QString& path)
{
    return Notice::info(QStringLiteral("The help pages are missing: there is no %1.").arg(path));
}

Notice PageOpener::NoBrowserNotice(const QString& path)
{
    return Notice::info(
        QStringLiteral("No web browser could be started to show the help. Open this page with a browser:\n%1")
            .arg(path));
}

Notice PageOpener::NoBrowserForAddressNotice(const QString& address)
{
    return Notice::info(
        QStringLiteral("No web browser could be started to show the web site. Open this address with a browser:\n")
        + address);
}
