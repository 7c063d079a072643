// Every text the windows show to a user, in one place.
//
// Captions, items and messages are the program's own and must stay exactly
// as they are: tests and users' habits depend on them. The few texts that
// go beyond the classic windows (the progress tooltip, the "why this
// answer" tooltip) are kept here too, so a translator or reviewer finds
// all of them together.
#ifndef ORVANEL_UI_UI_TEXT_H_
#define ORVANEL_UI_UI_TEXT_H_

namespace orvanel::ui::text {

// The application's title: the caption of every message box.
inline constexpr char kAppTitle[] = "Orvanel Demo";

// Main window.
inline constexpr char kMainCaption[] = "Orvanel Test Program";
inline constexpr char kDictionary[] = "Dictionary:";
inline constexpr char kSentenceIn[] = "Sentence In:";
inline constexpr char kResponse[] = "Response:";
inline constexpr char kAlternateResponse[] = "Alternate Response";
inline constexpr char kSurety[] = "Surety:";
inline constexpr char kID[] = "ID:";
inline constexpr char kRating[] = "Rating";
inline constexpr const char* kRatingItems[] = {"Bad", "Poor", "Neutral", "Fair",
                                               "Good"};
inline constexpr char kAddToHistory[] = "Add To History";
inline constexpr char kBestResponse[] = "Best Response";
inline constexpr char kWildResponse[] = "Wild Response";
inline constexpr char kThink[] = "Think";
inline constexpr char kExit[] = "Exit";
inline constexpr char kStop[] = "Stop";

// Messages. What "Add To History" says when it adds nothing comes from the
// brain (AddOutcome::Message), which orvanel-cli shares.
// %1 is the text that failed to convert.
inline constexpr char kNotAnInteger[] = "'%1' is not a valid integer value";
// Shown for an exception that carries no message of its own.
inline constexpr char kUnknownError[] = "Unknown error";
// The retry question at start while another program holds the data
// directory, under the sentence that names it.
inline constexpr char kDataInUseChoice[] =
    "Retry tries again once it has finished; Cancel exits without changing "
    "anything.";
// The error box when the dictionary cannot be saved as the window closes;
// %1 names the file and the reason.
inline constexpr char kNewWordsNotSaved[] = "The new words were not saved: %1";
// At start, when the data directory's lock cannot be taken; %1 says why
// ("Cannot lock the data directory /data: Permission denied.").
inline constexpr char kDataReadOnly[] =
    "%1 Orvanel opens the data read-only: it answers, but adds nothing to "
    "the history, changes no rule and saves no new word";
// %1 says which file is missing and how many records needed it.
inline constexpr char kDictionaryMissing[] =
    "%1. Orvanel goes on, but saves no new words and adds nothing to the "
    "history until the dictionary is back";

// Thinking window.
inline constexpr char kThinkingCaption[] = "Thinking...";
inline constexpr char kThinkingLabel[] = "Thinking...";
// The progress bar's tooltip while Think runs: the phase that the thinking
// theory is in (%1 its label, %2 work done, %3 work in all), or "Getting
// ready" between phases; then, on a line of their own, the thinking
// theories' counts so far, each as kCountProgress (%1 its label, %2 its
// value) joined by kCountSeparator, the first letter a capital.
inline constexpr char kPhaseProgress[] = "%1: %2 of %3";
inline constexpr char kCountProgress[] = "%1: %2";
inline constexpr char kCountSeparator[] = ", ";
inline constexpr char kPreparingProgress[] = "Getting ready";

// The surety box's tooltip after "Best Response", from the brain's
// explanation: one line per theory, then how the answer was chosen.
inline constexpr char kWhyHeading[] = "What each theory said:";
// %1 the theory's short name, %2 its ID, %3 its surety.
inline constexpr char kWhyLine[] = "%1 (id %2): surety %3";
inline constexpr char kWhyChosen[] = " (answered)";
// %1 the tied IDs, %2 their surety.
inline constexpr char kWhyTie[] =
    "A tie among ids %1 at surety %2, decided at random.";
inline constexpr char kWhyNone[] = "No theory answered.";

}  // namespace orvanel::ui::text

#endif  // ORVANEL_UI_UI_TEXT_H_
