#include "program_icon.h"

#include <QDirIterator>
#include <QString>

namespace orvanel::ui {

QIcon ProgramIcon() {
  // One folder per size, as in the icon theme: SIZExSIZE/orvanel.png.
  QIcon icon;
  QDirIterator sizes(QStringLiteral(":/icons"), QDir::Dirs);
  while (sizes.hasNext()) {
    const QString png = sizes.next() + QStringLiteral("/orvanel.png");
    if (QFile::exists(png)) icon.addFile(png);
  }
  return icon;
}

}  // namespace orvanel::ui
