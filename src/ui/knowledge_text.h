// Every text the knowledge window, its menu, Import... and Export... show.
//
// Kept apart from ui_text.h (the classic windows' texts) but in the same
// spirit: one place to read and review them all.
#ifndef ORVANEL_UI_KNOWLEDGE_TEXT_H_
#define ORVANEL_UI_KNOWLEDGE_TEXT_H_

namespace orvanel::ui::text {

// The context menu of the main window and its shortcuts.
inline constexpr char kKnowledgeAction[] = "Knowledge\u2026";
inline constexpr char kImportAction[] = "Import\u2026";
inline constexpr char kExportAction[] = "Export\u2026";
inline constexpr char kLearningAction[] = "Learning\u2026";
inline constexpr char kKnowledgeShortcut[] = "Ctrl+Shift+K";
inline constexpr char kLearningShortcut[] = "Ctrl+Shift+L";
inline constexpr char kImportShortcut[] = "Ctrl+Shift+O";
inline constexpr char kExportShortcut[] = "Ctrl+Shift+S";

// The knowledge window.
inline constexpr char kKnowledgeCaption[] = "Orvanel Knowledge";
// %1 the data directory's absolute path.
inline constexpr char kDataDirectory[] = "Data directory: %1";
// %1 what the last Think did.
inline constexpr char kLastThink[] = "Last Think: %1";
inline constexpr char kNoThinkYet[] = "Last Think: none in this run";
inline constexpr char kHistoryTab[] = "History";
inline constexpr char kRulesTab[] = "Rules";
inline constexpr char kLastAnswerTab[] = "Last answer";
inline constexpr char kLearningTab[] = "Learning";
inline constexpr char kFilterPlaceholder[] =
    "Filter: type words the rows must contain";
inline constexpr char kCancelFilter[] = "Cancel";
inline constexpr char kForget[] = "Forget";
// %1 rows shown, %2 records in all.
inline constexpr char kRowsShown[] = "%1 of %2 records";
inline constexpr char kFilterCancelled[] = "Filter cancelled";

// Counted nouns: "1 record", "2 records".
inline constexpr char kRecordOne[] = "%1 record";
inline constexpr char kRecordMany[] = "%1 records";
inline constexpr char kBadLineOne[] = "%1 bad line";
inline constexpr char kBadLineMany[] = "%1 bad lines";

// History columns.
inline constexpr const char* kHistoryColumns[] = {
    "Index", "Input", "Response", "Rating", "Alternate", "ID"};
// Rules columns.
inline constexpr const char* kRulesColumns[] = {"Index", "Pattern", "Template",
                                                "Strength"};
// Last answer columns.
inline constexpr const char* kAnswerColumns[] = {"ID", "Theory", "Surety",
                                                 "Answer", ""};
inline constexpr char kKeptMark[] = "\u2190 kept";
inline constexpr char kNoAnswerYet[] =
    "No answer yet: ask for a Best Response or a Wild Response.";
inline constexpr char kChosenHighest[] =
    "Chosen: the highest surety, %1, from theory %2.";
// %1 the surety, %2 the tied IDs, %3 the ID kept.
inline constexpr char kChosenTie[] =
    "Chosen: a tie at surety %1 among %2, decided at random: %3.";
inline constexpr char kNoTheoryAnswered[] =
    "No theory answered (no surety above -100000).";
// %1 the ID drawn, %2 its short name.
inline constexpr char kWildDrawn[] =
    "Wild Response: theory %1 (%2) was drawn at random; its standing answer "
    "was taken.";

// Forget.
// %1 how many records ("2 records").
inline constexpr char kForgetQuestion[] =
    "Forget %1? They are removed from the history for good; the "
    "rules keep their strengths until the next Think rescores them.";
inline constexpr char kForgetRefused[] = "Nothing was forgotten: %1";

// Import and Export.
inline constexpr char kImportCaption[] = "Import exchanges";
inline constexpr char kExportCaption[] = "Export the history";
inline constexpr char kImportFilter[] =
    "Tab-separated exchanges (*.tsv *.txt);;All files (*)";
inline constexpr char kExportName[] = "orvanel-history.tsv";
inline constexpr char kImporting[] = "Importing exchanges\u2026";
// %1 how many bad lines ("1 bad line"), %2 the first problems, one a line.
inline constexpr char kImportBadLines[] = "Nothing was imported: %1.\n\n%2";
// %1 how many more problems were not listed.
inline constexpr char kMoreProblems[] = "\u2026 and %1 more.";
// %1 why.
inline constexpr char kImportFailed[] = "Nothing was imported: %1";
inline constexpr char kImportCancelled[] = "cancelled";
// %1 records, %2 new words.
inline constexpr char kImported[] =
    "Imported %1 records; the dictionary got %2 new words.";
inline constexpr char kDroppedWords[] =
    "The dictionary is full: these new words were dropped: %1";
// %1 records, %2 the file.
inline constexpr char kExported[] = "Exported %1 records to %2.";
inline constexpr char kExportFailed[] = "Nothing was exported: %1";

// The Learning tab.
inline constexpr char kLearningIntro[] =
    "Replays the history in a scratch brain, asking each exchange before "
    "teaching it, and shows how often the answer was right. Your files are "
    "not touched.";
inline constexpr char kThinkEveryLabel[] = "&Think every";
inline constexpr char kThinkEveryName[] = "Think every so many exchanges";
inline constexpr char kThinkEverySuffix[] = " exchanges";
inline constexpr char kThinkNever[] = "never";
inline constexpr char kRunReplay[] = "&Run";
inline constexpr char kRunReplayName[] = "Run the replay";
inline constexpr char kCancelReplay[] = "&Cancel";
inline constexpr char kCancelReplayName[] = "Cancel the replay";
inline constexpr char kReplayProgressName[] = "Replay progress";
inline constexpr char kReplayStatusName[] = "How the replay went";
inline constexpr char kSaveImage[] = "Save &image\u2026";
inline constexpr char kSaveImageName[] = "Save the chart shown as an image";
inline constexpr char kChartsName[] = "Charts";
inline constexpr char kCurveTab[] = "Learning curve";
inline constexpr char kCalibrationTab[] = "Calibration";
inline constexpr char kCurveName[] = "Learning curve chart";
inline constexpr char kCalibrationName[] = "Calibration chart";
inline constexpr char kTotalsName[] = "The totals of the replay";
inline constexpr char kTheoryTableName[] = "Answers by theory";

inline constexpr char kNotRunYet[] =
    "Not run yet: press Run to replay the history.";
// %1 how many records ("322 records").
inline constexpr char kReplaying[] = "Replaying %1\u2026";
inline constexpr char kReplayCancelled[] =
    "Cancelled: the replay was stopped before its end; nothing was "
    "measured.";
// %1 how many records, %2 seconds.
inline constexpr char kReplayDone[] = "Replayed %1 in %2 s.";
// %1 why.
inline constexpr char kReplayFailed[] = "The replay failed: %1";
inline constexpr char kNothingToReplay[] =
    "Nothing to replay: the history is empty.";
// %1 exchanges, %2 scored, %3 hits, %4 the hit rate.
inline constexpr char kTotals[] =
    "%1 exchanges, %2 scored, %3 hits: a hit rate of %4.";
// %1 exchanges.
inline constexpr char kTotalsNoneScored[] =
    "%1 exchanges, none scored: no exchange has an alternate or a fair or "
    "good rating.";
inline constexpr char kNoRate[] = "\u2013";
// %1 a number with one decimal.
inline constexpr char kPercent[] = "%1 %";
inline constexpr const char* kTheoryColumns[] = {
    "ID", "Theory", "Answers", "Scored", "Hits", "Hit rate"};

// The charts.
inline constexpr char kCurveTitle[] = "Learning curve";
inline constexpr char kCurveXAxis[] = "Exchanges taught";
inline constexpr char kCurveYAxis[] = "Hit rate (%)";
// %1 every how many exchanges.
inline constexpr char kWithThink[] = "with Think (every %1)";
inline constexpr char kWithoutThink[] = "without Think";
inline constexpr char kCalibrationTitle[] = "Calibration: hit rate by surety";
inline constexpr char kCalibrationXAxis[] = "Surety";
inline constexpr char kCalibrationYAxis[] = "Hit rate (%)";
// %1 the theory's short name, %2 its ID.
inline constexpr char kTheorySeries[] = "%1 (%2)";
// %1 the series, %2 the band, %3 hits, %4 scored, %5 the rate.
inline constexpr char kBandTip[] = "%1, surety %2: %3 of %4 right (%5)";
// A surety band, on the calibration's axis and in its tooltips.
inline constexpr char kBandRange[] = "%1 to %2";
inline constexpr char kBandUpTo[] = "up to %1";
inline constexpr char kBandFrom[] = "%1 and up";

// Save image...
inline constexpr char kSaveImageCaption[] = "Save the chart as an image";
inline constexpr char kImageFilter[] = "PNG image (*.png);;SVG image (*.svg)";
inline constexpr char kCurveImageName[] = "orvanel-learning.png";
inline constexpr char kCalibrationImageName[] = "orvanel-calibration.png";
// %1 the file, %2 why.
inline constexpr char kImageNotSaved[] = "The image was not saved to %1: %2";
inline constexpr char kImageKind[] = "its name must end in .png or .svg";
inline constexpr char kImageNotMade[] = "the picture could not be made";
// %1 the file.
inline constexpr char kImageSaved[] = "Saved the chart to %1.";

}  // namespace orvanel::ui::text

#endif  // ORVANEL_UI_KNOWLEDGE_TEXT_H_
