#include "widgets/compose/template_list_box.h"

#include "base/app/twips.h"
#include "base/browse/delete_questions.h"
#include "base/browse/rowset.h"
#include "base/compose/templates.h"
#include "widgets/browse/grid_browse_view.h"

#include <QPushButton>

TemplateListBox::TemplateListBox(Dialogs& dialogs, DbConnection& db, QWidget* window)
    : QGroupBox(QStringLiteral("Template List"), window), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("GroupBox3"));
    setGeometry(TwipsToPixelRect(2580, 1380, 3855, 4035));
    setAutoFillBackground(true);

    m_rows = new RowSet(db, this);
    m_rows->setTable(TemplateStore::List());
    SuppressDataControlError(*m_rows);

    GridBrowseConfig config;
    config.columns = {{QStringLiteral("Template Name"), TemplateStore::Name}};
    config.look = GridBrowseConfig::Look::Alternating;
    config.navigator = false;
    config.accessibleName = QStringLiteral("Templates list");
    m_list = new GridBrowseView(dialogs, *m_rows, config, this);
    m_list->setObjectName(QStringLiteral("TDBGrid4"));
    m_list->setGeometry(TwipsToPixelRect(120, 300, 3600, 2940));

    m_use = new QPushButton(QStringLiteral("Use Template And Close"), this);
    m_use->setObjectName(QStringLiteral("UseTemplateButton"));
    m_use->setAutoDefault(false);
    m_use->setGeometry(TwipsToPixelRect(120, 3300, 3630, 585));
    connect(m_use, &QPushButton::clicked, this, &TemplateListBox::useTemplate);
    hide();
}

TemplateListBox::~TemplateListBox() = default;

// An AppError from the row set passes on to the caller here, while showList() catches it and shows
// an error box.
void TemplateListBox::load()
{
    m_rows->load();
}

void TemplateListBox::showList()
{
    try {
        m_rows->load();
    } catch (const AppError& error) {
        StandardErrorBox(m_dialogs, error.record());
        return;
    }
    if (m_rows->isEmpty())
        return;
    move(TwipsToPixelRect(2580, 1380, 0, 0).topLeft());
    raise();
    show();
    m_list->showCurrentRow();
}

void TemplateListBox::useTemplate()
{
    if (m_rows->isEmpty())
        return;
    const QVariant body = m_rows->currentValue(TemplateStore::Body);
    if (!body.isNull() && !body.toString().isEmpty())
        emit templateChosen(body.toString());
    hide();
}
