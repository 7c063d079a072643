/*
 * Builds a QFont at a given pixel height, registering the substitute families before the font is
 * made.
 */
#include "design_font.h"

#include <QStringList>

namespace orvanel::ui {

namespace {

void RegisterSubstitutes() {
  // Qt's substitution table is shared by the whole application; the static's initialiser fills it
  // once, on the first call.
  static const bool registered = [] {
    QFont::insertSubstitutions(
        QString::fromUtf8(kDesignFontFamily),
        {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
         QStringLiteral("Liberation Sans"),
         QStringLiteral("DejaVu Sans Condensed")});
    return true;
  }();
  (void)registered;
}

}  // namespace

QFont DesignFont(int pixel_height, bool bold) {
  RegisterSubstitutes();
  QFont font(QString::fromUtf8(kDesignFontFamily));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixel_height);
  font.setBold(bold);
  return font;
}

}  // namespace orvanel::ui
