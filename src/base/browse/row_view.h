#pragma once

#include <QMap>
#include <QString>

#include <unordered_set>
#include <utility>
#include <vector>

class RowEdits;
class RowStore;

// What a list shows of the rows it holds: their order, the filter texts and
// the rows that pass them, and the current row. A shown row is known by its
// position (0-based; -1 is no current row), a held row by its storage index
// in the RowStore. Nothing here reads or writes the database or tells a
// view: the RowSet does, around these steps.
class RowView {
public:
    // The filter as column index and text: a row passes when the text of
    // each of these columns begins with its text, ignoring letter case.
    using FilterTests = std::vector<std::pair<int, QString>>;

    explicit RowView(const RowEdits& edits) : m_edits(edits) {}

    // The rows the list holds values of; null before the first read.
    void setStore(const RowStore* store) { m_store = store; }

    // ---- order ----
    // The rows held, in the list's order (rows since removed included).
    const std::vector<int>& order() const { return m_order; }
    void setOrder(std::vector<int> order);
    void appendToOrder(int storage) { m_order.push_back(storage); }
    // The rows of the order that are still held.
    std::vector<int> liveOrder() const;
    int liveCount() const;

    // ---- filter ----
    void setFilter(const QMap<QString, QString>& texts, FilterTests tests);
    const QMap<QString, QString>& filterTexts() const { return m_filterTexts; }
    bool isFiltered() const { return !m_tests.empty(); }
    bool passes(int storage) const;

    // ---- the rows shown ----
    int shown() const { return int(m_visible.size()); }
    bool isEmpty() const { return m_visible.empty(); }
    int storageOf(int row) const { return m_visible[size_t(row)]; }
    // The position of a held row among the rows shown, or -1.
    int positionOf(int storage) const;
    // The rows shown again from the order and the filter.
    void rebuild();
    void clear();
    // Rows of the order that join the end of the rows shown.
    void appendShown(const std::vector<int>& storages);
    // Takes one shown row out of the rows shown; the current row follows it
    // (and is -1 when it was that row).
    void removeShown(int row);
    // Takes these held rows out of the rows shown.
    void removeShown(const std::unordered_set<int>& storages);

    // ---- current row ----
    int current() const { return m_current; }
    void setCurrent(int row) { m_current = row; }
    // The first shown row, or -1 when none is shown.
    void currentToFirst() { m_current = m_visible.empty() ? -1 : 0; }

private:
    bool isLive(int storage) const;

    const RowEdits& m_edits;
    const RowStore* m_store = nullptr;
    std::vector<int> m_order;
    std::vector<int> m_visible; // storage of each shown row
    QMap<QString, QString> m_filterTexts;
    FilterTests m_tests;
    int m_current = -1;
};
