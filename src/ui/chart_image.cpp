#include "chart_image.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QWidget>

#include "knowledge_text.h"

namespace orvanel::ui {

namespace {

QByteArray PngOf(QWidget& widget) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  widget.grab().save(&buffer, "PNG");
  return bytes;
}

QByteArray SvgOf(QWidget& widget) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setSize(widget.size());
  svg.setViewBox(QRect(QPoint(0, 0), widget.size()));
  svg.setTitle(widget.accessibleName());
  QPainter painter(&svg);
  widget.render(&painter);
  painter.end();
  return bytes;
}

}  // namespace

ImageSaving SaveWidgetImage(QWidget& widget, const QString& path) {
  ImageSaving saving{path, {}};
  QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix.isEmpty()) {
    saving.path += QStringLiteral(".png");
    suffix = QStringLiteral("png");
  }
  if (suffix != u"png" && suffix != u"svg") {
    saving.error = QString::fromUtf8(text::kImageKind);
    return saving;
  }
  const QByteArray bytes = suffix == u"svg" ? SvgOf(widget) : PngOf(widget);
  QSaveFile file(saving.path);
  if (bytes.isEmpty()) {
    saving.error = QString::fromUtf8(text::kImageNotMade);
  } else if (!file.open(QIODevice::WriteOnly) ||
             file.write(bytes) != bytes.size() || !file.commit()) {
    saving.error = file.errorString();
  }
  return saving;
}

}  // namespace orvanel::ui
