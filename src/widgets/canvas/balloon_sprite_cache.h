#pragma once

#include "main/app_export.h"

#include <QHash>
#include <QImage>
#include <QPoint>
#include <QTransform>

#include <cstddef>

namespace markora {

// Balloons drawn once at the view's current scale and turn and then copied, so that a frame
// with hundreds of balloons costs little more than copying them: anti-aliased strokes are the
// expensive part of painting a balloon, and a pan or a drag does not change how one looks.
// Owned by the layer that paints the balloons; the painter itself keeps nothing.
class MARKORA_APP_EXPORT BalloonSpriteCache final
{
public:
    // Everything that decides how a piece of a balloon looks, relative to its reference point.
    struct Key
    {
        quint8 kind = 0; // plain balloon, bubble of a region balloon, region
        quint8 shape = 0;
        quint8 marks = 0; // selected, multi-selected, leader lines
        QRgb color = 0;
        int number = 0;
        double scale = 1.0;
        double a = 0.0; // leader offset or region size
        double b = 0.0;
        double rotation = 0.0;

        bool operator==(const Key &) const = default;
    };

    struct Sprite
    {
        QImage image;
        // Where the reference point lies in the image, in device pixels.
        QPoint anchor;
    };

    // Sprites larger than this are not kept: at a close zoom few balloons are in view and
    // drawing them directly is cheap enough.
    static constexpr int maxSide = 320;
    static constexpr qsizetype maxBytes = qsizetype(96) << 20;

    // Starts a paint with the view's linear part (canvas units → device pixels). With rebuild
    // the cache follows a changed view at once; without it (the view is moving) sprites made
    // for the previous scale are stretched until the view rests.
    void beginPaint(const QTransform &linear, bool rebuild);
    void endPaint();

    // The transform sprites were made for; equal to the view's unless stale.
    const QTransform &linear() const { return m_linear; }
    bool isStale() const { return m_stale; }
    // The view's scale over the sprites' scale while stale.
    double staleRatio() const { return m_ratio; }
    bool canCreate() const { return !m_stale; }

    const Sprite *find(const Key &key);
    const Sprite *insert(const Key &key, Sprite sprite);

    void clear();

private:
    struct Entry
    {
        Sprite sprite;
        quint64 usedInPaint = 0;
    };

    QHash<Key, Entry> m_entries;
    QTransform m_linear;
    bool m_hasLinear = false;
    bool m_stale = false;
    double m_ratio = 1.0;
    qsizetype m_bytes = 0;
    quint64 m_paint = 0;
};

size_t qHash(const BalloonSpriteCache::Key &key, size_t seed = 0) noexcept;

} // namespace markora
