// Saving what a widget shows (the Learning tab's chart) as an image file.
//
// The file's name decides the kind: ".svg" (in any case) writes an SVG
// drawing of the widget, through QSvgGenerator, so lines and text stay
// sharp at any size; ".png" a picture of it as it is on the screen
// (QWidget::grab); a name without a suffix gets ".png". The file is
// written through QSaveFile, so a failed save leaves an older file as it
// was. UI thread only.
#ifndef ORVANEL_UI_CHART_IMAGE_H_
#define ORVANEL_UI_CHART_IMAGE_H_

#include <QString>

class QWidget;

namespace orvanel::ui {

struct ImageSaving {
  QString path;   // the file written, its suffix added when it had none
  QString error;  // why nothing was written, in plain words; empty on success
};

// Writes `widget` to `path` as its suffix says. Any other suffix is
// refused with kImageKind, and nothing is written.
ImageSaving SaveWidgetImage(QWidget& widget, const QString& path);

}  // namespace orvanel::ui

#endif  // ORVANEL_UI_CHART_IMAGE_H_
