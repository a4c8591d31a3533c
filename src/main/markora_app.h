#pragma once

#include "main/app_context.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace markora {

class AppThemePresetNotifier;
class BackupDialogs;
class DatabaseService;
class Navigator;
class Providers;

// The application object: owns the shared state holders and the screen stack, draws the whole
// interface in the chosen theme preset, and is the overlay layer toasts appear in.
class MarkoraApp final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MarkoraApp)

public:
    static constexpr int kThemeFadeMs = 200;

    struct Options
    {
        // The update check the splash waits for; the real one when not given.
        std::function<QCoro::Task<VersionCheckResult>()> checkVersion;
        bool showSplash = true;
        // The store the application works on; the shared one when not given.
        DatabaseService *database = nullptr;
        // The text scale to use instead of the system's accessibility setting (clamped alike).
        std::optional<double> textScale;
    };

    explicit MarkoraApp(QWidget *parent = nullptr);
    MarkoraApp(Options options, QWidget *parent);
    ~MarkoraApp() override;

    static QString title() { return QStringLiteral("Markora"); }

    Navigator *navigator() const { return m_navigator; }
    AppThemePresetNotifier *themePreset() const { return m_themePreset; }
    Providers *providers() const { return m_providers.get(); }
    const AppContext &context() const { return m_context; }
    double textScale() const { return m_textScale; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyTheme(bool animate);

    AppContext m_context;
    Navigator *m_navigator = nullptr;
    AppThemePresetNotifier *m_themePreset = nullptr;
    double m_textScale = 1.0;
    std::unique_ptr<Providers> m_providers;
    std::unique_ptr<BackupDialogs> m_backupDialogs;
};

} // namespace markora
