#include "services/export/report_fonts.h"

#include "common/logging.h"

#include <QFontDatabase>
#include <QStringList>

namespace markora {

namespace {

QFont roboto(double points, QFont::Weight weight)
{
    ReportFonts::ensureRegistered();
    QFont font(QStringLiteral("Roboto"));
    font.setPointSizeF(points);
    font.setWeight(weight);
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

} // namespace

void ReportFonts::ensureRegistered()
{
    static const bool registered = [] {
        for (const QString &file : {QStringLiteral(":/fonts/Roboto-Regular.ttf"),
                 QStringLiteral(":/fonts/Roboto-Bold.ttf")}) {
            if (QFontDatabase::addApplicationFont(file) < 0)
                qCWarning(lcApp) << "cannot register the report font" << file;
        }
        return true;
    }();
    Q_UNUSED(registered)
}

QFont ReportFonts::regular(double points)
{
    return roboto(points, QFont::Normal);
}

QFont ReportFonts::bold(double points)
{
    return roboto(points, QFont::Bold);
}

} // namespace markora
