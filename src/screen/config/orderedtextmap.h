#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

// A map from text keys to values that keeps the order in which keys were first stored; storing a key
// again replaces its value in place.
template<typename Value>
class OrderedTextMap
{
public:
    void insert(const QString &key, const Value &value)
    {
        const auto found = m_index.constFind(key);
        if (found != m_index.constEnd()) {
            m_entries[*found].second = value;
            return;
        }
        m_index.insert(key, m_entries.size());
        m_entries.append({key, value});
    }
    const Value *find(const QString &key) const
    {
        const auto found = m_index.constFind(key);
        return found == m_index.constEnd() ? nullptr : &m_entries.at(*found).second;
    }
    void clear()
    {
        m_entries.clear();
        m_index.clear();
    }
    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }
    const QList<std::pair<QString, Value>> &entries() const { return m_entries; }

private:
    QList<std::pair<QString, Value>> m_entries;
    QHash<QString, qsizetype> m_index;
};
