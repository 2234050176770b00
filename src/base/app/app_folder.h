#pragma once

#include <QString>

// The application folder: the folder that holds the program file, where
// sms.mdb, the log and the help live. Tests point it elsewhere.
QString ApplicationFolder();
void SetApplicationFolderForTesting(const QString& folder);

// A file in the application folder.
QString ApplicationFile(const QString& name);
