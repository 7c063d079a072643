// Where Import... opens: the folder that holds starter-lessons.tsv.
//
// An installed program finds the lessons in share/orvanel beside its bin/
// folder; a program started from its build tree finds them in the source
// tree's data/ folder (ORVANEL_SOURCE_DATA_DIR, set by the build);
// otherwise the dialog opens in the working directory, where the data
// files are.
#ifndef ORVANEL_UI_LESSON_FOLDER_H_
#define ORVANEL_UI_LESSON_FOLDER_H_

#include <QString>

namespace orvanel::ui {

// Chooses among the three for a program in `program_dir`, given the build
// tree `build_dir` and the source data folder `source_data_dir` (either may
// be empty: not known).
QString LessonFolderFor(const QString& program_dir, const QString& build_dir,
                        const QString& source_data_dir);

// LessonFolderFor this program.
QString LessonFolder();

}  // namespace orvanel::ui

#endif  // ORVANEL_UI_LESSON_FOLDER_H_
