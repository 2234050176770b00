#pragma once

#include <QFile>
#include <QString>

class QDateTime;

// The log: one text file in the application folder, appended to, one line
// per start, and one for each outcome the program could not show in the
// window that asked for it (that window was closed meanwhile). It stays open
// through one handle for the whole run; it is never opened through a link,
// and only its owner may read it.
class AppLog {
public:
    static QString fileName() { return QStringLiteral("PelloraLog.txt"); }

    // Opens path for appending (creating it when missing). LogFileOpen tells
    // whether that worked; a failure is never reported.
    void OpenLogFile(const QString& path);
    bool LogFileOpen() const { return m_open; }
    // Writes "<general date>|Work Start" CR LF. Returns false when the write
    // failed.
    bool writeStartLine(const QDateTime& now);
    // Writes "<general date>|<text>" CR LF (line ends in text become blanks).
    // Returns false when the write failed.
    bool writeLine(const QDateTime& now, const QString& text);
    void close();

    // The line for a start at now, without its line end.
    static QString startLine(const QDateTime& now);

private:
    QFile m_file;
    bool m_open = false;
};
