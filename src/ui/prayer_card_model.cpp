/*
 * Exposes the prayer names and their display times as a flat QML list model with one highlighted
 * row. The constructor fills one row per kPrayers entry with an upper-case name and a placeholder
 * time. update then replaces the times and the highlight, signalling each changed row separately.
 */
#include "prayer_card_model.h"

#include "services.h"

PrayerCardModel::PrayerCardModel(QObject *parent) : QAbstractListModel(parent)
{
    for (const PrayerDef &p : kPrayers) {
        m_names << QString::fromLatin1(p.name).toUpper();
        m_times << QStringLiteral("--:--");
    }
}

int PrayerCardModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent means a child query, and this flat list answers it with no rows.
    return parent.isValid() ? 0 : int(m_names.size());
}

QVariant PrayerCardModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_names.size())
        return {};
    switch (role) {
    case NameRole:
        return m_names[index.row()];
    case TimeRole:
        return m_times[index.row()];
    case HighlightedRole:
        return index.row() == m_highlighted;
    default:
        return {};
    }
}

QHash<int, QByteArray> PrayerCardModel::roleNames() const
{
    return {{NameRole, "name"}, {TimeRole, "time"}, {HighlightedRole, "highlighted"}};
}

void PrayerCardModel::update(const QStringList &times, int highlighted)
{
    // Extra or missing entries in times are ignored, so rows beyond its length keep their old
    // text.
    for (int row = 0; row < m_times.size() && row < times.size(); ++row) {
        if (m_times[row] == times[row])
            continue;
        m_times[row] = times[row];
        emit dataChanged(index(row), index(row), {TimeRole});
    }
    if (highlighted == m_highlighted)
        return;
    const int previous = m_highlighted;
    m_highlighted = highlighted;
    // Both the old and the new row are refreshed, so moving the highlight from 2 to 3 signals rows
    // 2 and 3. A value of -1 fails the range check and signals nothing.
    for (int row : {previous, highlighted}) {
        if (row >= 0 && row < m_names.size())
            emit dataChanged(index(row), index(row), {HighlightedRole});
    }
}
