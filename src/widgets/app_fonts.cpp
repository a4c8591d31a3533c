/*
 * Registers the fonts bundled under the resource folder and builds QFonts for interface, canvas
 * and report text. A process-wide text scale set by setTextScale multiplies the pixel size in
 * inter() and every font size in scaledStyleSheet(), while canvasInter() and roboto() ignore it.
 */
#include "widgets/app_fonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QRegularExpression>

namespace markora {

void AppFonts::registerEmbedded()
{
    // The lambda runs once per process as a static initialiser, so repeated calls do not add the
    // same font files again.
    static const bool registered = [] {
        const QDir dir(QStringLiteral(":/fonts"));
        const QStringList files = dir.entryList({QStringLiteral("*.otf"), QStringLiteral("*.ttf")});
        for (const QString &file : files)
            QFontDatabase::addApplicationFont(dir.filePath(file));
        return true;
    }();
    Q_UNUSED(registered)
}

namespace {

double g_textScale = 1.0;

} // namespace

void AppFonts::setTextScale(double scale)
{
    // Zero, negative or NaN scales all reset to 1.0, since each fails the comparison.
    g_textScale = scale > 0.0 ? scale : 1.0;
}

double AppFonts::textScale()
{
    return g_textScale;
}

QString AppFonts::scaledStyleSheet(const QString &sheet)
{
    // At exactly 1.0 the sheet comes back untouched, without a regular-expression pass.
    if (g_textScale == 1.0)
        return sheet;
    static const QRegularExpression fontSize(QStringLiteral(R"(font-size:\s*([0-9.]+)px)"));
    QString scaled;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = fontSize.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        scaled += QStringView(sheet).mid(from, match.capturedStart() - from);
        // Each size is rewritten with one decimal: 13px at scale 1.2 gives "font-size: 15.6px";
        // text between matches is copied unchanged.
        scaled += QStringLiteral("font-size: %1px")
                      .arg(QString::number(match.captured(1).toDouble() * g_textScale, 'f', 1));
        from = match.capturedEnd();
    }
    scaled += QStringView(sheet).mid(from);
    return scaled;
}

QFont AppFonts::canvasInter(qreal pixelSize, QFont::Weight weight)
{
    QFont f(QStringLiteral("Inter"));
    // Pixel sizes round to the nearest whole pixel and never drop below 1, so 0.3 gives 1 instead
    // of 0.
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setWeight(weight);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QFont AppFonts::inter(qreal pixelSize, QFont::Weight weight, qreal letterSpacing)
{
    QFont f(QStringLiteral("Inter"));
    // The scale is applied before rounding: 12px at 1.2 gives 14.4, drawn at 14.
    f.setPixelSize(qMax(1, qRound(pixelSize * g_textScale)));
    f.setWeight(weight);
    if (letterSpacing != 0.0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QFont AppFonts::roboto(qreal pixelSize, QFont::Weight weight)
{
    QFont f(QStringLiteral("Roboto"));
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setWeight(weight);
    return f;
}

} // namespace markora
