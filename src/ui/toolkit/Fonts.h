#pragma once
#include <QFont>
#include <QString>

namespace zf {

// "ＭＳ Ｐゴシック" -> IPAPGothic and "ＭＳ ゴシック" -> IPAGothic (same metrics); fontconfig knows
// neither name, so Qt must be told. Call once after the QApplication exists.
void InstallFontSubstitutions();

// A design font: family as the design names it, height in pixels.
QFont DesignFont(const QString& family, int pixelHeight);
inline QFont PGothic(int pixelHeight) {
    return DesignFont(QString::fromUtf8("ＭＳ Ｐゴシック"), pixelHeight);
}
inline QFont Gothic(int pixelHeight) {
    return DesignFont(QString::fromUtf8("ＭＳ ゴシック"), pixelHeight);
}

} // namespace zf
