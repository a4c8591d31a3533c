#pragma once

#include "main/app_export.h"

#include "models/enums.h"

#include <QAbstractButton>
#include <QColor>
#include <QScrollArea>

#include <optional>

namespace markora {

// One filter chip: icon, label, a count badge; tinted and outlined in its colour when active.
class FilterChip final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FilterChip)

public:
    FilterChip(
        const QString &icon, const QString &label, const QColor &color, QWidget *parent = nullptr);

    void setCount(int count);
    int count() const { return m_count; }
    void setActive(bool active);
    bool isActive() const { return m_active; }
    QString label() const { return m_label; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    QString m_label;
    QColor m_color;
    int m_count = 0;
    bool m_active = false;
};

// The horizontally scrolling row of status filters: "All" and one chip per status.
class MARKORA_APP_EXPORT StatusFilterBar final : public QScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusFilterBar)

public:
    explicit StatusFilterBar(QWidget *parent = nullptr);

    // Counts over all stored projects, whatever the search says.
    void setCounts(int all, const QList<int> &perStatus);
    void setFilter(std::optional<ProjectStatus> filter);
    std::optional<ProjectStatus> filter() const { return m_filter; }

    FilterChip *allChip() const { return m_all; }
    FilterChip *chip(ProjectStatus status) const;

Q_SIGNALS:
    void filterChanged(std::optional<markora::ProjectStatus> filter);

private:
    void choose(std::optional<ProjectStatus> status);

    FilterChip *m_all = nullptr;
    QList<FilterChip *> m_chips;
    std::optional<ProjectStatus> m_filter;
};

} // namespace markora
