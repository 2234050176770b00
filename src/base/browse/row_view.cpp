#include "base/browse/row_view.h"

#include "base/browse/row_edits.h"
#include "base/browse/row_store.h"

#include <QStringView>
#include <QVariant>

#include <algorithm>

bool RowView::isLive(int storage) const
{
    return m_store && m_store->isLive(storage);
}

void RowView::setOrder(std::vector<int> order)
{
    m_order = std::move(order);
}

std::vector<int> RowView::liveOrder() const
{
    std::vector<int> rows;
    rows.reserve(m_order.size());
    for (int s : m_order)
        if (isLive(s))
            rows.push_back(s);
    return rows;
}

int RowView::liveCount() const
{
    return int(std::count_if(m_order.begin(), m_order.end(), [this](int s) { return isLive(s); }));
}

void RowView::setFilter(const QMap<QString, QString>& texts, FilterTests tests)
{
    m_filterTexts = texts;
    m_tests = std::move(tests);
}

bool RowView::passes(int storage) const
{
    if (m_tests.empty())
        return true;
    const PendingRow* pending = m_edits.isPendingRow(storage) ? m_edits.pending() : nullptr;
    QString scratch;
    for (const auto& [column, text] : m_tests) {
        QStringView cellText;
        if (pending) {
            const QVariant& value = pending->values[size_t(column)];
            scratch = value.isNull() ? QString() : value.toString();
            cellText = scratch;
        } else {
            const RowStore::Cell cell = m_store->cell(storage, column);
            if (cell.type == RowStore::CellType::Text) {
                cellText = cell.text;
            } else if (cell.type != RowStore::CellType::Null) {
                scratch = m_store->value(storage, column).toString();
                cellText = scratch;
            }
        }
        if (!cellText.startsWith(text, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

int RowView::positionOf(int storage) const
{
    const auto it = std::find(m_visible.begin(), m_visible.end(), storage);
    return it == m_visible.end() ? -1 : int(it - m_visible.begin());
}

void RowView::rebuild()
{
    m_visible.clear();
    m_visible.reserve(m_order.size());
    if (m_tests.empty()) {
        for (int s : m_order)
            if (isLive(s))
                m_visible.push_back(s);
        return;
    }
    // Test the rows in the order they are stored (quick to walk), then take
    // the passing ones in the list's order.
    const int held = m_store ? m_store->size() : 0;
    std::vector<char> passing(size_t(held), 0);
    for (int s : m_order)
        if (s >= 0 && s < held)
            passing[size_t(s)] = 1;
    for (int s = 0; s < held; ++s)
        passing[size_t(s)] = passing[size_t(s)] && isLive(s) && passes(s);
    for (int s : m_order)
        if (s >= 0 && s < held && passing[size_t(s)])
            m_visible.push_back(s);
}

void RowView::clear()
{
    m_order.clear();
    m_visible.clear();
    m_current = -1;
}

void RowView::appendShown(const std::vector<int>& storages)
{
    m_visible.insert(m_visible.end(), storages.begin(), storages.end());
}

void RowView::removeShown(int row)
{
    m_visible.erase(m_visible.begin() + row);
    if (m_current == row)
        m_current = -1;
    else if (m_current > row)
        --m_current;
}

void RowView::removeShown(const std::unordered_set<int>& storages)
{
    m_visible.erase(
        std::remove_if(m_visible.begin(), m_visible.end(), [&storages](int s) { return storages.count(s) > 0; }),
        m_visible.end());
}
