#pragma once

#include <QGroupBox>

class DbConnection;
class Dialogs;
class GridBrowseView;
class QPushButton;
class RowSet;

// The composers' "Template List" box (GroupBox3): every template by name,
// read when the window opens and again by "Select Template", and the button
// "Use Template And Close" that puts the chosen body into the editor. It
// stands on the window, over the other controls, while shown.
class TemplateListBox : public QGroupBox {
    Q_OBJECT
public:
    TemplateListBox(Dialogs& dialogs, DbConnection& db, QWidget* window);
    ~TemplateListBox() override;

    // Reads the templates (a step of the window's load; throws AppError).
    void load();
    // "Select Template": reads the list again and, when it holds a
    // template, shows the box at 2580, 1380 twips on the first row.
    void showList();
    // "Use Template And Close": nothing on an empty list; otherwise the
    // current template's body, when it is not empty, goes to the editor
    // (templateChosen), and the box hides.
    void useTemplate();

    RowSet& rows() const { return *m_rows; }
    GridBrowseView* list() const { return m_list; }
    QPushButton* useButton() const { return m_use; }

signals:
    void templateChosen(const QString& body);

private:
    Dialogs& m_dialogs;
    RowSet* m_rows = nullptr;
    GridBrowseView* m_list = nullptr;
    QPushButton* m_use = nullptr;
};
