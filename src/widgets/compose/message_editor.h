#pragma once

#include "base/compose/char_counter.h"
#include "base/compose/message_options.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

struct AppContext;
class Dialogs;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTextEdit;
class QToolBar;
class QToolButton;
class TemplateListBox;

// The toolbar numbers of the message editor, in toolbar order.
namespace EditorButton {
enum : int {
    Variables = 1, // "Add Variables To SMS Message", with its menu
    Symbols = 2,   // "Add Symbols To SMS Message", with its menu
    Cut = 3,
    Copy = 4,
    Paste = 5,
    Delete = 6, // empties the whole text
    Left = 7,
    Right = 8,
    TestMessage = 9,   // the window's preview
    PrintMessage = 10, // never available
    Setting = 11,      // never available
    Flash = 12,        // toggle
    Long = 13,         // toggle
    Unicode = 14,      // toggle, no tool tip
    SelectTemplate = 15,
    SaveToTemplate = 16,
};
}

// What differs between the six windows that edit message text: which toolbar
// numbers they carry and show, how they count, whether they have the status
// rows, and where the pieces stand (twips, relative to the editor).
struct MessageEditorVariant {
    // 16 numbers in the composers, 14 elsewhere; numbers not in `shown`
    // exist but stay hidden (10 and 11 always).
    int numberCount = 16;
    QList<int> shown;
    CounterRule counter = CounterRule::AsSent;
    // The quick send sends its text without the blanks at both ends, and
    // counts it so.
    bool trimsBlanks = false;
    bool statusRows = true;
    // A captionless group box around the pieces (all but the template
    // window, whose toolbar and text box stand on the window itself).
    bool groupBox = true;
    double width = 9690, height = 2670;
    QRect toolbar;    // twips
    QRect textBox;    // twips
    QRect statusBox;  // twips; unused without status rows
    QRect counterBox; // the template window's Text3, inside the toolbar

    bool shows(int number) const { return shown.contains(number); }

    // "Make SMS": the canonical editor.
    static MessageEditorVariant SmsComposer();
    // "Recurring reminders ": the wider editor.
    static MessageEditorVariant ReminderComposer();
    // "Make WAP SMS": no flash or long toggle, a taller box.
    static MessageEditorVariant WapComposer();
    // "Note Template": numbers 1 to 8, "Chr : " counter in Text3.
    static MessageEditorVariant TemplateWindow();
    // "Send SMS": no placeholder menu.
    static MessageEditorVariant QuickSend();
    // "Responce KeyWord": toggles set from code.
    static MessageEditorVariant KeywordEditor();
};

// The message editor: the toolbar `Toolbar1`, the text box `Rb1` and the
// status rows ("Encoding:", "Characters:", "Options:"), with the placeholder
// and symbol menus, the counter, the three toggles and, in the composers,
// the preview button, the template list and "Save To Template".
//
// Messages are read as plain text (paragraphs joined by "\n"); templates
// keep the rich text as an RTF document. Alignment is absolute: "Left" puts
// a paragraph at the left edge whatever its script. The box takes no
// formatting from outside: pasted text arrives as plain text.
//
// A window places the editor (setGeometry or its twips), sets the status
// values when it opens (resetStatus) and connects testMessageRequested to
// its MakeTest1. A composer hands in its template list box.
class MessageEditor : public QWidget {
    Q_OBJECT
public:
    // Its boxes go through its window's dialogs.
    MessageEditor(AppContext& context, Dialogs& dialogs, const MessageEditorVariant& variant,
                  QWidget* parent = nullptr);
    ~MessageEditor() override;

    const MessageEditorVariant& variant() const { return m_variant; }

    // ---- pieces ----
    QToolBar* toolbar() const { return m_toolbar; }
    // The toolbar button of a number (hidden when the variant does not show
    // it); nullptr beyond the variant's numbers.
    QToolButton* button(int number) const;
    QTextEdit* textBox() const { return m_text; }
    QMenu* variablesMenu() const { return m_variablesMenu; }
    QMenu* symbolsMenu() const { return m_symbolsMenu; }
    // Label2(0), Label2(1), Label2(2); nullptr without status rows.
    QLabel* encodingLabel() const { return m_encoding; }
    QLabel* counterLabel() const { return m_counter; }
    QLabel* optionsLabel() const { return m_options; }
    // Text3 of the template window; nullptr elsewhere.
    QLineEdit* counterBox() const { return m_counterBox; }
    // The group box around the pieces; nullptr in the template window.
    QGroupBox* groupBox() const { return m_group; }

    // ---- text ----
    // The plain text: what is counted, previewed, queued and sent.
    QString plainText() const;
    // Replaces the whole content with plain text (left-aligned lines).
    void setPlainText(const QString& text);
    // The content as one RTF document (what `Tnote` keeps).
    QString richText() const;
    // Replaces the whole content with a stored body, RTF or plain text.
    void setRichText(const QString& stored);
    void clearText();

    // ---- toggles ----
    MessageToggles toggles() const;
    bool isPressed(int number) const;
    // Sets a toggle from code: its state only, none of its actions.
    void setToggleState(int number, bool pressed);

    // ---- status ----
    // How the text goes out as the counter counts it: as an SMS with the
    // toggles and the stored character set and long-message mode, or (WAP
    // composer) as the push of the text and the URL given.
    MessageCount count() const;
    // The WAP composer's URL, counted with the text.
    void setPushUrl(const QString& url);
    // Counts the text again and shows the counter and the encoding it goes
    // out in (after toggles were set from code).
    void recount();
    // The opening values: "GSM 7 Bit", "0 (160 Left)" and no option; the
    // template window's counter box emptied.
    void resetStatus();
    // Locks the text box and disables the buttons and menus that change
    // the text (the template window while it only browses).
    void setTextEditable(bool editable);
    bool isTextEditable() const { return m_editable; }

    // ---- operations ----
    // A toolbar button clicked, as a click does it (a toggle flips first).
    void clickButton(int number);
    // A menu item chosen by its key ("A1".."A7", "B1".."B5").
    void chooseMenuItem(const QString& key);
    // The composers' template list, shown by "Select Template" and filling
    // the editor from "Use Template And Close".
    void setTemplateList(TemplateListBox* list);
    TemplateListBox* templateList() const;

    // The text a menu item appends; empty for an unknown key.
    static QString MenuItemText(const QString& key);

signals:
    // Button 9: the window's MakeTest1.
    void testMessageRequested();
    // After every change of the content, after the counter was updated.
    void textChanged();

protected:
    bool event(QEvent* event) override;

private:
    void buildToolbar();
    void buildStatusRows(QWidget* parent);
    void runButton(int number);
    void contentChanged();
    void normaliseAlignment();
    void alignSelection(bool right);
    void cut();
    void copy();
    void paste();
    void saveToTemplate();
    void applyOwnLook();

    AppContext& m_context;
    Dialogs& m_dialogs;
    MessageEditorVariant m_variant;
    QGroupBox* m_group = nullptr;
    QToolBar* m_toolbar = nullptr;
    QList<QToolButton*> m_buttons; // index number - 1
    QTextEdit* m_text = nullptr;
    QMenu* m_variablesMenu = nullptr;
    QMenu* m_symbolsMenu = nullptr;
    QWidget* m_statusBox = nullptr;
    QList<QLabel*> m_statusCaptions;
    QLabel* m_encoding = nullptr;
    QLabel* m_counter = nullptr;
    QLabel* m_options = nullptr;
    QLineEdit* m_counterBox = nullptr;
    QPointer<TemplateListBox> m_templateList;
    QString m_pushUrl;
    bool m_editable = true;
    bool m_normalising = false;
    bool m_loading = false;
};
