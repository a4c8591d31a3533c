#include "widgets/app_fonts.h"

#include <QDir>
#include <QFontDatabase>

namespace markora {

void AppFonts::registerEmbedded()
{
    static const bool registered = [] {
        const QDir dir(QStringLiteral(":/fonts"));
        const QStringList files = dir.entryList({QStringLiteral("*.otf"), QStringLiteral("*.ttf")});
        for (const QString &file : files)
            QFontDatabase::addApplicationFont(dir.filePath(file));
        return true;
    }();
    Q_UNUSED(registered)
}

QFont AppFonts::inter(qreal pixelSize, QFont::Weight weight, qreal letterSpacing)
{
    QFont f(QStringLiteral("Inter"));
    f.setPixelSize(qMax(1, qRound(pixelSize)));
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
