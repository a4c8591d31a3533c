#pragma once

#include "main/app_export.h"

#include "theme/app_theme_preset.h"

#include <QAbstractButton>
#include <QDialog>

namespace markora {

class AppThemePresetNotifier;

// One preset of the theme picker: its swatch, label and mode tag.
class ThemePresetTile final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThemePresetTile)

public:
    static constexpr qreal kAspect = 2.3;

    ThemePresetTile(AppThemePreset preset, QWidget *parent = nullptr);

    AppThemePreset preset() const { return m_preset; }
    void setCurrent(bool current);
    bool isCurrent() const { return m_current; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppThemePreset m_preset;
    bool m_current = false;
};

// "Theme Studio": a grid of the nine presets; choosing one recolours the application behind
// the dialog, which stays open until "Done".
class MARKORA_APP_EXPORT ThemePickerDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThemePickerDialog)

public:
    static constexpr int kWidth = 520;

    explicit ThemePickerDialog(AppThemePresetNotifier &presets, QWidget *parent = nullptr);

    using QDialog::show;
    static void show(AppThemePresetNotifier &presets, QWidget *parent);

    QList<ThemePresetTile *> tiles() const { return m_tiles; }

private:
    void refresh();

    AppThemePresetNotifier &m_presets;
    QList<ThemePresetTile *> m_tiles;
};

} // namespace markora
