#pragma once

#include <QString>

// The application folder: where sms.mdb, the log and the send journal live,
// side by side. It is the folder of the program file when this user may write
// there (the program as scripts/run lays it out, or copied to a folder of its
// own); otherwise, as for an installed program, UserDataFolder(). Chosen at
// the first call and kept for the run; empty before the application object
// exists. Tests point it elsewhere.
// It is kept for the process rather than handed in because it is a fact of
// the process (where its program lies, who runs it), and because the files
// it holds must stay together: every part that opens the database, the log,
// the journal or a lock beside them finds the one folder, even should the
// program's folder stop being writable during the run.
QString ApplicationFolder();
void SetApplicationFolderForTesting(const QString& folder);

// The rule ApplicationFolder() follows for a program in programFolder.
QString ApplicationFolderFor(const QString& programFolder);

// Pellora's folder among this user's data: $XDG_DATA_HOME/Pellora, by default
// ~/.local/share/Pellora. It may not exist yet.
QString UserDataFolder();

// The folder of the program file, where its help pages lie.
QString ProgramFolder();

// A file in the application folder.
QString ApplicationFile(const QString& name);

// The operator's files are the operator's alone: makes the folders of path
// that are missing, each readable by this user alone (0700); folders that
// stand already are left as they are. True when path is a folder then.
bool MakeOwnFolder(const QString& path);
// Makes a file of this user's readable and writable by this user alone
// (0600); false when it cannot (no such file, another user's).
bool KeepToOwner(const QString& file);
