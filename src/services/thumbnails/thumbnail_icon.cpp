/*
 * Holds the fixed table of icon tiles and looks entries up by index. The table is built once, on
 * the first call to table(), and is shared by every caller after that.
 */
#include "services/thumbnails/thumbnail_icon.h"

using namespace Qt::StringLiterals;

namespace markora {

const std::array<ThumbnailIcon, ThumbnailIcon::kCount> &ThumbnailIcon::table()
{
    // The order of these entries is the index stored in the preferences, so inserting or
    // reordering entries would give existing cards a different tile. The count must stay equal to
    // kCount.
    static const std::array<ThumbnailIcon, kCount> icons {{
        {u"Machining"_s, QColor::fromRgba(0xFF1565C0), u"precision_manufacturing"_s},
        {u"Engineering"_s, QColor::fromRgba(0xFF00695C), u"engineering"_s},
        {u"Blueprint"_s, QColor::fromRgba(0xFF4527A0), u"architecture"_s},
        {u"Assembly"_s, QColor::fromRgba(0xFF2E7D32), u"build_circle"_s},
        {u"Schema"_s, QColor::fromRgba(0xFF00838F), u"schema"_s},
        {u"Design"_s, QColor::fromRgba(0xFFAD1457), u"design_services"_s},
        {u"3D View"_s, QColor::fromRgba(0xFF6A1B9A), u"view_in_ar"_s},
        {u"Measure"_s, QColor::fromRgba(0xFFBF360C), u"straighten"_s},
        {u"Grid"_s, QColor::fromRgba(0xFF37474F), u"grid_on"_s},
        {u"Scan"_s, QColor::fromRgba(0xFF1B5E20), u"document_scanner"_s},
        {u"Network"_s, QColor::fromRgba(0xFF4E342E), u"hub"_s},
        {u"Dashboard"_s, QColor::fromRgba(0xFF0D47A1), u"space_dashboard"_s},
        {u"Inspection"_s, QColor::fromRgba(0xFF880E4F), u"biotech"_s},
        {u"Electrical"_s, QColor::fromRgba(0xFFF57F17), u"bolt"_s},
        {u"Hydraulic"_s, QColor::fromRgba(0xFF01579B), u"water"_s},
        {u"Component"_s, QColor::fromRgba(0xFF33691E), u"settings_input_component"_s},
    }};
    return icons;
}

std::optional<ThumbnailIcon> ThumbnailIcon::at(int index)
{
    // std::array indexing is not bounds-checked, so the index is checked first; for example, -1 or
    // 16 gives nothing.
    if (!isValidIndex(index))
        return std::nullopt;
    // Returns a copy of the entry.
    return table()[std::size_t(index)];
}

} // namespace markora
