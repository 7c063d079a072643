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
inline constexpr char kKnowledgeShortcut[] = "Ctrl+Shift+K";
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

}  // namespace orvanel::ui::text

#endif  // ORVANEL_UI_KNOWLEDGE_TEXT_H_
