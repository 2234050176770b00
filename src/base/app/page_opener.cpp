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
    auto* process = new QProcess(this);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    connect(process, &QProcess::errorOccurred, this, [this, process, path](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        emit failed(NoBrowserNotice(path));
        process->deleteLater();
    });
    connect(process, &QProcess::finished, this, [this, process, path](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0)
            emit failed(NoBrowserNotice(path));
        process->deleteLater();
    });
    process->start(m_program, {path});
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
