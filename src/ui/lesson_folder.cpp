/*
 * Tries the installed folder and then the source folder, accepting one only if the lessons file is
 * really there, and falls back to the working directory untested; LessonFolder merely supplies
 * this program's own paths.
 */
#include "lesson_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace orvanel::ui {

namespace {

constexpr char kLessons[] = "starter-lessons.tsv";

bool HoldsLessons(const QString& folder) {
  // The empty case is ruled out first, because an empty QDir path means the working directory.
  return !folder.isEmpty() &&
         QFileInfo(QDir(folder).filePath(kLessons)).isFile();
}

}  // namespace

QString LessonFolderFor(const QString& program_dir, const QString& build_dir,
                        const QString& source_data_dir) {
  const QString installed =
      QDir::cleanPath(QDir(program_dir).filePath("../share/orvanel"));
  if (HoldsLessons(installed)) return installed;
  if (!build_dir.isEmpty() && HoldsLessons(source_data_dir)) {
    // The added slashes make the prefix test match whole folder names: /a/build covers
    // /a/build/bin but not /a/build2/bin.
    const QString program = QDir::cleanPath(program_dir) + u'/';
    const QString build = QDir::cleanPath(build_dir) + u'/';
    if (program.startsWith(build)) return QDir::cleanPath(source_data_dir);
  }
  return QDir::currentPath();
}

QString LessonFolder() {
#if defined(ORVANEL_BUILD_DIR) && defined(ORVANEL_SOURCE_DATA_DIR)
  const QString build_dir = QStringLiteral(ORVANEL_BUILD_DIR);
  const QString source_data_dir = QStringLiteral(ORVANEL_SOURCE_DATA_DIR);
#else
  const QString build_dir;
  const QString source_data_dir;
#endif
  return LessonFolderFor(QCoreApplication::applicationDirPath(), build_dir,
                         source_data_dir);
}

}  // namespace orvanel::ui
