// Makes an empty Pellora database (sms.mdb) from schema.sql.
// Usage: make_db PATH   (refuses to touch an existing file)

#include "base/app/app_folder.h"
#include "base/app/error_record.h"
#include "base/data/schema_maker.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "usage: make_db PATH\n"
               "Makes an empty Pellora database at PATH; an existing file is left alone.\n"
               "Pellora opens sms.mdb in its application folder: the folder of the program\n"
               "file when it may write there, otherwise "
            << UserDataFolder() << "\n";
        return 2;
    }
    try {
        CreateEmptyDatabase(args.at(1));
    } catch (const AppError& error) {
        err << "make_db: " << error.record().description << "\n";
        return 1;
    }
    return 0;
}
