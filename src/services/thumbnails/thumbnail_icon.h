#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <optional>

namespace markora {

// One of the coloured icon tiles a drawing card can show instead of its page. The position in
// the table is what the `thumb_icon_` preference keys store, so entries are only ever appended.
struct ThumbnailIcon final
{
    QString label {};
    QColor color {};
    QString icon {}; // Material icon name

    static constexpr int kCount = 16;

    static const std::array<ThumbnailIcon, kCount> &table();
    // The entry at an index, or nothing for an index outside the table (a damaged setting).
    static std::optional<ThumbnailIcon> at(int index);
    static bool isValidIndex(int index) { return index >= 0 && index < kCount; }
};

} // namespace markora
