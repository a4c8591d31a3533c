#pragma once

#include "models/enums.h"

#include <QList>
#include <QString>

#include <optional>

namespace markora {

// Decides whether drawing text is a feature control frame, which characteristic it carries
// and which datum letters it references. Input comes from OCR, a vision model or the user, so
// many look-alike characters and plain-word forms are accepted. Stateless; never fails.
// A null or blank QString stands for "no text".
class GdtDetector final
{
public:
    struct SymbolKey
    {
        QString key;
        GdtSymbol symbol;
    };

    static const GdtDetector &instance();

    // The ordered key table: the first key that fits wins, so every double glyph stands
    // before the single glyph it contains.
    const QList<SymbolKey> &symbolTable() const { return m_table; }

    std::optional<GdtSymbol> detect(const QString &text) const;
    std::optional<GdtSymbol> detectByName(const QString &name) const;
    bool isGdtFrame(const QString &text) const;
    std::optional<QString> detectDatum(const QString &text) const;
    bool hasDatum(const QString &text) const;
    GdtSymbol inferFromContext(const QString &text, bool hasDatum) const;
    bool isTextKeyword(const QString &key) const;

    GdtDetector(const GdtDetector &) = delete;
    GdtDetector &operator=(const GdtDetector &) = delete;

private:
    GdtDetector();

    std::optional<GdtSymbol> detectSilently(const QString &text) const;
    bool containsGlyphKey(const QString &upper) const;
    bool isFrameWithoutGlyphKey(const QString &trimmed) const;

    QList<SymbolKey> m_table;
    QList<SymbolKey> m_glyphKeys; // upper-cased, in table order
    QList<SymbolKey> m_wordKeys; // in table order
};

} // namespace markora
