// The fonts the windows were designed with.
//
// DesignFont asks for "MS Sans Serif" at an exact pixel height, as the
// windows' sizes are given for 96 dots per inch. Where that face is missing
// (any system but an old Windows one), the font matcher first tries faces
// of nearly the same widths, so captions still fit the places they were
// designed for: "Microsoft Sans Serif", Arial and its metric twin
// "Liberation Sans", then "DejaVu Sans Condensed". Without any of them Qt
// falls back to the system's sans-serif face at the same pixel height.
#ifndef ORVANEL_UI_DESIGN_FONT_H_
#define ORVANEL_UI_DESIGN_FONT_H_

#include <QFont>

namespace orvanel::ui {

inline constexpr char kDesignFontFamily[] = "MS Sans Serif";

QFont DesignFont(int pixel_height, bool bold = false);

}  // namespace orvanel::ui

#endif  // ORVANEL_UI_DESIGN_FONT_H_
