#pragma once

#include "base/app/notice.h"

#include <QObject>
#include <QString>

// Opens a local page (the help) or a web address (the web site) in the
// desktop's web browser through xdg-open, without waiting for the browser.
// What the opener prints goes nowhere, not to the terminal; when the page is
// missing, or the opener cannot be started or ends in failure (no browser on
// this machine), failed() brings the notice to show instead.
class PageOpener : public QObject {
    Q_OBJECT
public:
    explicit PageOpener(QObject* parent = nullptr);
    ~PageOpener() override;

    // The program that opens a page, "xdg-open" unless a test names another.
    void setOpenerProgram(const QString& program);

    // Opens the page; a missing page is told at once (failed() before it
    // returns), a failing opener when it ends.
    void open(const QString& path);
    // Opens the web address; a failing opener is told when it ends.
    void openAddress(const QString& address);

    // The notices failed() brings.
    static Notice MissingPageNotice(const QString& path);
    static Notice NoBrowserNotice(const QString& path);
    static Notice NoBrowserForAddressNotice(const QString& address);

signals:
    void failed(const Notice& notice);

private:
    // Runs the opener on target; failed(whenFailed) if it cannot show it.
    void launch(const QString& target, const Notice& whenFailed);

    QString m_program;
};
