#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QAbstractItemModel;
class QIODevice;

// The file formats of the list exports. Each writer writes to a device and
// returns false, with the reason in error, when the device did not take
// every byte; the caller decides where the bytes go (a file, a buffer).

// The rows of a list as its grid shows them, as the CSV and HTML writers
// take them: the column headings, then each row's texts in column order,
// one row at a time, so that a long list is written without a copy of it.
class ExportRows {
public:
    virtual ~ExportRows() = default;
    virtual QStringList headings() const = 0;
    virtual int rowCount() const = 0;
    // Puts the texts of a row into cells, one per heading.
    virtual void rowTexts(int row, QStringList& cells) const = 0;
};

// The rows of a list held as texts (a printout's rows, a test's).
struct ExportTable {
    QStringList headings;
    std::vector<QStringList> rows;
};

// A model's rows as it shows them: its horizontal headings and the display
// text of every cell, read from the model as each row is written. The model
// must outlive it and keep its rows meanwhile.
class ModelRows : public ExportRows {
public:
    explicit ModelRows(const QAbstractItemModel& model) : m_model(model) {}
    QStringList headings() const override;
    int rowCount() const override;
    void rowTexts(int row, QStringList& cells) const override;

private:
    const QAbstractItemModel& m_model;
};

// The rows of a table held as texts.
class TableRows : public ExportRows {
public:
    explicit TableRows(const ExportTable& table) : m_table(table) {}
    QStringList headings() const override { return m_table.headings; }
    int rowCount() const override { return int(m_table.rows.size()); }
    void rowTexts(int row, QStringList& cells) const override { cells = m_table.rows[size_t(row)]; }

private:
    const ExportTable& m_table;
};

// The model's rows as it shows them, copied: its horizontal headings and
// the display text of every cell.
ExportTable TableOfModel(const QAbstractItemModel& model);

// ---- CSV ----

// One CSV value: a text that a spreadsheet would take for a formula (it
// begins with "=", "@", a tab or a carriage return, or with "+" or "-" not
// followed by a number such as a phone) gets a leading apostrophe; a value
// holding a comma, a quote or a line break is quoted, its quotes doubled.
QString CsvValue(const QString& text);

// RFC 4180: UTF-8 (with a byte-order mark, so that spreadsheets read it as
// UTF-8), a heading line, then one line per row, every line ended by CR LF.
// Written in pieces as the rows are read.
bool WriteCsv(QIODevice& out, const ExportRows& rows, QString* error = nullptr);
bool WriteCsv(QIODevice& out, const ExportTable& table, QString* error = nullptr);

// ---- HTML ----

// One self-contained table of the rows, every text escaped. A new file
// (startsPage) first gets the page's doctype, character set and title, so
// that the file stays one valid page however many tables are appended.
// Written in pieces as the rows are read.
bool WriteHtml(QIODevice& out, const ExportRows& rows, bool startsPage, const QString& title, QString* error = nullptr);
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

// The clients of the document, handed to the writer one at a time: a source
// calls the visitor once per client, in order.
using XmlClientVisitor = std::function<void(const XmlClient&)>;
using XmlClientSource = std::function<void(const XmlClientVisitor&)>;

// The client list document: the root "Client List" and one empty element
// per client with a name, in the given order, named by the name and
// carrying the attributes Phone and Group (names encoded as above, so two
// names never give one element name). A client without a name gets no
// element. In an attribute value a character that XML cannot carry at all
// (a control character, a broken surrogate pair) is written as U+FFFD. False
// when the device did not take every byte. The document goes to the device
// as it is made.
bool WriteClientXml(QIODevice& out, const XmlClientSource& clients, QString* error = nullptr);
bool WriteClientXml(QIODevice& out, const std::vector<XmlClient>& clients, QString* error = nullptr);
