/*
 * Gives every form one look: formFont builds a font from whichever preferred Chinese faces are
 * installed, and the TfrmBase constructor applies it with dialog window buttons, a button-coloured
 * background, a default size and centring.
 */
#include "BaseU.h"

#include <QFontDatabase>
#include <QPalette>

using namespace Qt::StringLiterals;

namespace framework {

QFont formFont() {
    // SimSun is a Song (serif) face, so the Song-style Noto face is the nearest stand-in.
    static const QStringList preferred = {u"SimSun"_s,
                                          u"宋体"_s,
                                          u"NSimSun"_s,
                                          u"Noto Serif CJK SC"_s,
                                          u"Noto Sans CJK SC"_s,
                                          u"WenQuanYi Zen Hei"_s,
                                          u"Droid Sans Fallback"_s};
    const QStringList installed = QFontDatabase::families();
    QStringList families;
    // Keeps the preference order and drops faces that are not installed, compared
    // case-insensitively; the resulting list then serves as the font's fallback chain.
    for (const QString& family : preferred) {
        if (installed.contains(family, Qt::CaseInsensitive))
            families.append(family);
    }
    QFont font;
    // With none installed the font keeps the default family but still gets the size below.
    if (!families.isEmpty())
        font.setFamilies(families);
    font.setPixelSize(16);
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    return font;
}

TfrmBase::TfrmBase(QWidget* owner) : Form(owner) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    QPalette look = palette();
    look.setColor(QPalette::Window, look.color(QPalette::Button));
    setPalette(look);
    setAutoFillBackground(true);
    setFont(formFont());
    resize(870, 480);
    setScreenCentred(true);
}

} // namespace framework
