#include "services/recognition/poppler_core_text_reader.h"

#include "services/recognition/text_run_chain.h"

#include <QFile>
#include <QHash>

#include <GfxFont.h>
#include <GfxState.h>
#include <GlobalParams.h>
#include <OutputDev.h>
#include <PDFDoc.h>
#include <goo/GooString.h>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

double dot(const QPointF &a, const QPointF &b)
{
    return a.x() * b.x() + a.y() * b.y();
}

// CAD programs write the signs of hole callouts and frames with a symbol font whose letters
// stand for the signs ("x" is the depth sign); their text layer holds the letters.
QString fromSymbolFont(const QString &text)
{
    static const QHash<QChar, QChar> signs {{u'a', u'\u2220'}, {u'b', u'\u22A5'}, {u'c', u'\u23E5'},
        {u'd', u'\u2313'}, {u'e', u'\u25CB'}, {u'f', u'\u2225'}, {u'g', u'\u232D'},
        {u'h', u'\u2197'}, {u'i', u'\u232F'}, {u'j', u'\u2295'}, {u'k', u'\u2312'},
        {u'l', u'\u24C1'}, {u'm', u'\u24C2'}, {u'n', u'\u00D8'}, {u'p', u'\u24C5'},
        {u'r', u'\u25CE'}, {u's', u'\u24C8'}, {u't', u'\u2330'}, {u'u', u'\u23E4'},
        {u'v', u'\u2334'}, {u'w', u'\u2335'}, {u'x', u'\u21A7'}};
    QString out = text;
    for (QChar &c : out)
        c = signs.value(c, c);
    return out;
}

bool isSymbolFont(const GfxState &state)
{
    const std::shared_ptr<GfxFont> &font = state.getFont();
    if (!font || !font->getName())
        return false;
    return QString::fromStdString(*font->getName()).contains(u"GDT"_s, Qt::CaseInsensitive);
}

// Collects the glyphs a page draws, in the order it draws them, as runs along one baseline.
class GlyphRuns : public OutputDev
{
public:
    TextRunChain chain;
    QSizeF pageSize;

    bool upsideDown() override { return true; }
    bool useDrawChar() override { return true; }
    bool interpretType3Chars() override { return false; }
    bool needNonText() override { return false; }

    void startPage(int, GfxState *state, XRef *) override
    {
        pageSize = QSizeF(state->getPageWidth(), state->getPageHeight());
    }

    void drawChar(GfxState *state, double x, double y, double dx, double dy, double originX,
        double originY, CharCode, int, const Unicode *u, int uLen) override
    {
        // Invisible text counts: some exports draw their annotations as strokes and lay the
        // same text invisibly over them.
        if (uLen <= 0)
            return;
        double ox = 0, oy = 0, ax = 0, ay = 0;
        state->transform(x - originX, y - originY, &ox, &oy);
        state->transformDelta(dx, dy, &ax, &ay);
        double m0 = 0, m1 = 0, m2 = 0, m3 = 0;
        state->getFontTransMat(&m0, &m1, &m2, &m3);
        const double width = std::hypot(m0, m1);
        const double height = std::hypot(m2, m3);
        if (width < 1e-3 || height < 1e-3)
            return;
        QString text = QString::fromUcs4(reinterpret_cast<const char32_t *>(u), uLen);
        if (isSymbolFont(*state))
            text = fromSymbolFont(text);
        if (text.trimmed().isEmpty()) {
            chain.close();
            return;
        }
        const QPointF origin(ox, oy);
        // The glyph's own axes: its baseline runs along the font matrix's x axis; up is the
        // part of its y axis square to the baseline (sheared text leans, it does not rise).
        const QPointF right(m0 / width, m1 / width);
        QPointF up(-right.y(), right.x());
        if (dot(up, QPointF(m2, m3)) < 0)
            up = -up;
        const double size
            = (TextRun::kAscent + TextRun::kDescent) * std::abs(dot(QPointF(m2, m3), up));
        const double angle = std::atan2(right.y(), right.x());
        chain.add({text, origin, origin + QPointF(ax, ay), right, up, size, angle});
    }
};

} // namespace

QString PopplerCoreTextReader::name() const
{
    return u"glyphs"_s;
}

std::optional<TextLayerPage> PopplerCoreTextReader::readPage(
    const QString &pdfPath, int pageIndex) const
{
    const GlobalParamsIniter libraryParams([](ErrorCategory, Goffset, const char *) {});
    PDFDoc document(std::make_unique<GooString>(QFile::encodeName(pdfPath).toStdString()));
    if (!document.isOk() || pageIndex < 0 || pageIndex >= document.getNumPages())
        return std::nullopt;
    GlyphRuns glyphs;
    document.displayPage(&glyphs, pageIndex + 1, 72, 72, 0, false, true, false);
    return TextLayerPage {glyphs.pageSize, glyphs.chain.takeRuns()};
}

} // namespace markora
