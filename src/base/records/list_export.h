#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class QAbstractItemModel;
class QIODevice;

// The file formats of the list exports. Each writer writes to a device and
// returns false, with the reason in error, when the device did not take
// every byte; the caller decides where the bytes go (a file, a buffer).

// The rows of a list as its grid shows them: the column headings and each
// row's texts in column order.
struct ExportTable {
    QStringList headings;
    std::vector<QStringList> rows;
};

// The model's rows as it shows them: its horizontal headings and the
// display text of every cell.
ExportTable TableOfModel(const QAbstractItemModel& model);

// ---- CSV ----

// One CSV value: a text that a spreadsheet would take for a formula (it
// begins with "=", "@", a tab or a carriage return, or with "+" or "-" not
// followed by a number such as a phone) gets a leading apostrophe; a value
// holding a comma, a quote or a line break is quoted, its quotes doubled.
QString CsvValue(const QString& text);

// RFC 4180: UTF-8 (with a byte-order mark, so that spreadsheets read it as
// UTF-8), a heading line, then one line per row, every line ended by CR LF.
bool WriteCsv(QIODevice& out, const ExportTable& table, QString* error = nullptr);

// ---- HTML ----

// One self-contained table of the rows, every text escaped. A new file
// (startsPage) first gets the page's doctype, character set and title, so
// that the file stays one valid page however many tables are appended.
bool WriteHtml(QIODevice& out, const ExportTable& table, bool startsPage, const QString& title,
               QString* error = nullptr);

// ---- XML ----

// An XML element name made from any text, reversibly: every character that
// a name cannot hold at its place (a blank, an apostrophe, "<", "&", a
// leading digit, a colon, a control character, the replacement mark U+FFFD,
// any character beyond the first plane, a unit of a broken surrogate pair)
// becomes _xHHHH_ (its code in four hexadecimal digits, eight beyond the
// first plane), and so does an underscore followed by "x". "Client List"
// gives "Client_x0020_List". The text must not be empty.
QString EncodeXmlName(const QString& text);
// The text an encoded name was made from.
QString DecodeXmlName(const QString& name);

struct XmlClient {
    QString name;
    QString phone;
    QString group;
};

// The client list document: the root "Client List" and one empty element
// per client with a name, in the given order, named by the name and
// carrying the attributes Phone and Group (names encoded as above, so two
// names never give one element name). A client without a name gets no
// element. In an attribute value a character that XML cannot carry at all
// (a control character, a broken surrogate pair) is written as U+FFFD. False
// when the device did not take every byte.
bool WriteClientXml(QIODevice& out, const std::vector<XmlClient>& clients, QString* error = nullptr);
