/*
 * Registers substitutes for the two Japanese design fonts and builds fonts sized in pixels,
 * independent of the screen's DPI.
 */
#include "toolkit/Fonts.h"

namespace zf {

void InstallFontSubstitutions() {
    QFont::insertSubstitution(QString::fromUtf8("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
    QFont::insertSubstitution(QString::fromUtf8("ＭＳ ゴシック"), QStringLiteral("IPAGothic"));
}

QFont DesignFont(const QString& family, int pixelHeight) {
    QFont f(family);
    f.setPixelSize(pixelHeight);
    return f;
}

} // namespace zf
