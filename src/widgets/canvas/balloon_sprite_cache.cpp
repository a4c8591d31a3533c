/*
 * Keeps the sprites in a hash keyed by all that sets their look, along with the transform they
 * were rendered for, a byte total and a paint counter. Each entry is stamped with the count when
 * it is created or found. beginPaint must come before any find or insert in a paint: it keeps the
 * sprites, marks them stale for stretching, or drops them all. endPaint trims the cache to the
 * current paint's entries once the byte total passes the budget.
 */
#include "widgets/canvas/balloon_sprite_cache.h"

#include <QHashFunctions>

#include <algorithm>

#include <cmath>

namespace markora {

namespace {

bool sameLinear(const QTransform &a, const QTransform &b)
{
    const auto near = [](double x, double y) {
        // Relative tolerance, with an absolute floor of 1e-9 for values near zero.
        return std::abs(x - y) <= 1e-9 * std::max({1.0, std::abs(x), std::abs(y)});
    };
    return near(a.m11(), b.m11()) && near(a.m12(), b.m12()) && near(a.m21(), b.m21())
        && near(a.m22(), b.m22());
}

double scaleOf(const QTransform &t)
{
    // The longer row length: for a uniform scale with a turn both rows are equal, so a scale of 2
    // turned 90° (m11 0, m12 2) gives 2.
    return std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
}

// Whether two linear parts differ by a uniform scale only (the same turn).
bool sameTurn(const QTransform &a, const QTransform &b)
{
    const double sa = scaleOf(a);
    const double sb = scaleOf(b);
    // A degenerate transform cannot be normalised, so it never counts as the same turn.
    if (sa <= 0.0 || sb <= 0.0)
        return false;
    const auto near = [](double x, double y) { return std::abs(x - y) < 1e-6; };
    return near(a.m11() / sa, b.m11() / sb) && near(a.m12() / sa, b.m12() / sb)
        && near(a.m21() / sa, b.m21() / sb) && near(a.m22() / sa, b.m22() / sb);
}

} // namespace

size_t qHash(const BalloonSpriteCache::Key &key, size_t seed) noexcept
{
    // Hashes every field that operator== compares, so equal keys always hash alike.
    return qHashMulti(seed, key.kind, key.shape, key.marks, key.color, key.number, key.scale, key.a,
        key.b, key.rotation);
}

void BalloonSpriteCache::beginPaint(const QTransform &linear, bool rebuild)
{
    // A new count, so stamps from earlier paints no longer match and endPaint can tell which
    // entries this paint used.
    ++m_paint;
    m_stale = false;
    m_ratio = 1.0;
    if (m_hasLinear && sameLinear(m_linear, linear))
        return;
    // Zooming with the same turn keeps the old sprites and their transform; a scale going from 3
    // to 3.6 gives a ratio of 1.2.
    if (!rebuild && m_hasLinear && !m_entries.isEmpty() && sameTurn(m_linear, linear)) {
        m_stale = true;
        m_ratio = scaleOf(linear) / scaleOf(m_linear);
        return;
    }
    // Any other change, or a rebuild request, throws every sprite away and adopts the new
    // transform.
    clear();
    m_linear = linear;
    m_hasLinear = true;
}

void BalloonSpriteCache::endPaint()
{
    if (m_bytes <= maxBytes)
        return;
    // Over budget: keep only what this paint used.
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // Entries neither found nor inserted since the last beginPaint are erased and their bytes
        // subtracted.
        if (it->usedInPaint != m_paint) {
            m_bytes -= it->sprite.image.sizeInBytes();
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

const BalloonSpriteCache::Sprite *BalloonSpriteCache::find(const Key &key)
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return nullptr;
    it->usedInPaint = m_paint;
    return &it->sprite;
}

const BalloonSpriteCache::Sprite *BalloonSpriteCache::insert(const Key &key, Sprite sprite)
{
    m_bytes += sprite.image.sizeInBytes();
    auto it = m_entries.insert(key, Entry {std::move(sprite), m_paint});
    return &it->sprite;
}

void BalloonSpriteCache::clear()
{
    m_entries.clear();
    m_bytes = 0;
    m_hasLinear = false;
    m_stale = false;
}

} // namespace markora
