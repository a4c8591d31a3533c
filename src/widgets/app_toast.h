#pragma once

#include "main/app_export.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace markora {

enum class ToastType { golden, success, error, info };

// Colours and default icon of a toast type.
struct MARKORA_APP_EXPORT ToastStyle
{
    QColor gradientStart, gradientMiddle, gradientEnd;
    QColor icon;
    QColor text;
    QColor glow;
    QString defaultIcon;

    static ToastStyle of(ToastType type);
};

class ToastCard;

// A button on a toast: its label and what a click on it does.
struct ToastAction
{
    QString label;
    std::function<void()> run;
};

// The short message card that drops in at the top of the window and leaves by itself. At most
// one is shown: a process-wide slot holds the current one.
class MARKORA_APP_EXPORT AppToast final
{
public:
    static constexpr int kGoldenDurationMs = 2200;
    static constexpr int kInfoDurationMs = 2200;
    static constexpr int kErrorDurationMs = 2800;

    static void golden(QWidget *context, const QString &title, const QString &subtitle = {},
        std::optional<int> durationMs = std::nullopt, const QString &icon = {});
    static void info(QWidget *context, const QString &title, const QString &subtitle = {});
    static void error(QWidget *context, const QString &title, const QString &subtitle = {});
    static void show(QWidget *context, const QString &title, int durationMs, const QString &icon,
        const QString &subtitle, ToastType type);
    // A golden toast with one action on it ("Undo"), shown longer so it can be reached.
    static constexpr int kActionDurationMs = 5000;
    static void goldenWithAction(QWidget *context, const QString &title, const QString &subtitle,
        const QString &actionLabel, std::function<void()> action);
    // The same with several actions, placed in a row under the text ("Open", "Show in folder").
    static void goldenWithActions(QWidget *context, const QString &title, const QString &subtitle,
        QList<ToastAction> actions);

    // The card in the slot, if any (tests and the screenshot tool look at it).
    static ToastCard *current();

    // Marks a widget as the overlay layer toasts are shown in; the application root is one.
    static void setOverlayLayer(QWidget *layer);
    static QWidget *findOverlayLayer(QWidget *context);
};

class MARKORA_APP_EXPORT ToastCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ToastCard)

public:
    ToastCard(QWidget *overlay, const QString &title, const QString &subtitle, const QString &icon,
        ToastType type, int durationMs);

    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    ToastType type() const { return m_type; }
    int durationMs() const { return m_durationMs; }
    bool isLeaving() const { return m_leaving; }

    // Replaces the subtitle in place (a running task's progress).
    void setSubtitle(const QString &subtitle);
    // A button on the card; a click on it runs the action and dismisses the card.
    void setAction(const QString &label, std::function<void()> action);
    // Several buttons, in a row under the text.
    void setActions(QList<ToastAction> actions);
    QString actionLabel() const
    {
        return m_actions.isEmpty() ? QString() : m_actions.first().label;
    }
    QStringList actionLabels() const;
    // Runs an action as a click on it does (tests, assistive technology).
    void triggerAction(int index = 0);

    void animateIn();
    // Plays the exit and then removes the card.
    void dismiss();

    // Jumps to the end of the entrance (screenshots).
    void finishEntrance();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static constexpr int kGlowMargin = 22;
    void placeAt(qreal progress);
    QSize cardSize() const;
    qreal subtitleHeight(int cardWidth) const;
    QRectF cardRect() const;
    QRectF actionRect(int index) const;
    qreal actionWidth(int index) const;
    qreal actionsWidth() const;
    // Several actions sit in their own row under the text; one sits beside it.
    bool actionRow() const { return m_actions.size() > 1; }

    QString m_title;
    QString m_subtitle;
    QString m_icon;
    ToastType m_type;
    int m_durationMs;
    ToastStyle m_style;
    qreal m_opacity = 0.0;
    bool m_leaving = false;
    QVariantAnimation *m_animation = nullptr;
    QList<ToastAction> m_actions;
};

} // namespace markora
