#pragma once

#include <QAbstractListModel>
#include <QQmlEngine>
#include <QStringList>

/// @brief The seven prayer cards of the home screen (name, time, highlight).
///
/// Always seven rows in kPrayers order; update() signals only the rows whose
/// time or highlight really changed, so the once-a-second refresh costs the
/// cards nothing and their delegates are never recreated.
class PrayerCardModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by HomeViewModel")
public:
    enum Role { NameRole = Qt::UserRole + 1, TimeRole, HighlightedRole };

    explicit PrayerCardModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    /// @p times holds seven texts; @p highlighted is a row or -1.
    void update(const QStringList &times, int highlighted);

    [[nodiscard]] QString name(int row) const { return m_names.value(row); }
    [[nodiscard]] QString time(int row) const { return m_times.value(row); }
    [[nodiscard]] int highlighted() const { return m_highlighted; }

private:
    QStringList m_names;
    QStringList m_times;
    int m_highlighted = -1;
};
