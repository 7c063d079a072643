// Every text the conversation window and its entry in the main window's
// context menu show.
//
// Kept apart from ui_text.h (the classic windows' texts), like
// knowledge_text.h, so they can be read and reviewed together. The lines
// about an exchange and about Think come from the brain
// (operations/conversation_text.h), which words them for every front end.
#ifndef ORVANEL_UI_CONVERSATION_WINDOW_TEXT_H_
#define ORVANEL_UI_CONVERSATION_WINDOW_TEXT_H_

namespace orvanel::ui::text {

// The main window's context menu.
inline constexpr char kConversationAction[] = "Conversation\u2026";
inline constexpr char kConversationShortcut[] = "Ctrl+Shift+C";

// The conversation window.
inline constexpr char kConversationCaption[] = "Orvanel";
inline constexpr char kTranscriptName[] = "Conversation";
inline constexpr char kInputLabel[] = "&Say:";
inline constexpr char kInputPlaceholder[] =
    "Type a sentence, Enter asks (Ctrl+Enter a wild answer)";
inline constexpr char kAsk[] = "&Ask";
inline constexpr char kWild[] = "&Wild";
inline constexpr char kRatingLabel[] = "Rating (1\u20135):";
inline constexpr char kRatingName[] = "Rating";
inline constexpr char kBetterLabel[] = "&Better answer:";
inline constexpr char kBetterPlaceholder[] =
    "Optional; Enter adds the exchange, Escape skips it";
inline constexpr char kAdd[] = "A&dd";
inline constexpr char kSkip[] = "S&kip";
inline constexpr char kUndo[] = "&Undo";
inline constexpr char kUndoName[] = "Undo the last add";
inline constexpr char kThinkButton[] = "&Think";
inline constexpr char kThinkShortcut[] = "Ctrl+Shift+T";
inline constexpr char kStopButton[] = "St&op";
inline constexpr char kThinkingName[] = "Thinking";
inline constexpr char kWhy[] = "Why?";
inline constexpr char kWhyName[] = "Every theory's answer";

// The welcome of an empty brain: how teaching goes, and the way to the
// starter lessons. %1 in kLessonsLearned the records imported, %2 Think's
// outcome line.
inline constexpr char kWelcome[] =
    "Orvanel knows nothing yet. Teach it by talking:\n"
    "1. Type a sentence and press Enter: Orvanel answers as best it can.\n"
    "2. Rate the answer with a key 1\u20135, type a better answer if you "
    "know one, and press Enter to keep the exchange.\n"
    "3. Press Think (Ctrl+Shift+T) now and then: Orvanel finds rules in what "
    "you taught and answers new sentences with them.";
inline constexpr char kLessonsButton[] =
    "Import the starter &lessons and think";
inline constexpr char kLessonsLearned[] =
    "Learned from the starter lessons: %1 records imported. %2";

// The transcript. %1 the sentence, %2 the answer.
inline constexpr char kYouSaid[] = "You: %1";
inline constexpr char kOrvanelSaid[] = "Orvanel: %1";
inline constexpr char kBetterAnswerTaught[] = "Better: %1";
inline constexpr char kNoAnswer[] = "Orvanel: (no answer)";
// One theory's answer in an expanded answer: %1 its short name, %2 its ID,
// %3 its surety, %4 its answer.
inline constexpr char kTheoryAnswer[] = "%1 (id %2), surety %3: %4";
inline constexpr char kTheoryKept[] = " (answered)";
// Joins the answer line and what became of the exchange.
inline constexpr char kLineSeparator[] = " \u00b7 ";
// An exchange of the history shown greyed on opening: %1 its record number.
inline constexpr char kPastRecord[] = "record #%1";
// Asked while a Think runs.
inline constexpr char kBusyThinking[] =
    "Orvanel is thinking; ask again once it has finished or stopped";
// %1 what failed.
inline constexpr char kNotAdded[] = "not added: %1";
inline constexpr char kNotUndone[] = "not undone: %1";
inline constexpr char kThinkFailed[] = "Thinking failed: %1";

// What each control does, for screen readers.
inline constexpr char kTranscriptDescription[] =
    "The exchanges so far, the newest at the bottom";
inline constexpr char kAddDescription[] =
    "Adds the exchange to the history with its rating (Enter)";
inline constexpr char kSkipDescription[] =
    "Leaves the answer out of the history (Escape)";
inline constexpr char kAskDescription[] =
    "The surest answer of every theory (Enter)";
inline constexpr char kWildDescription[] =
    "The answer of one theory drawn at random (Ctrl+Enter)";
inline constexpr char kThinkDescription[] =
    "Mines the history into rules (Ctrl+Shift+T)";
inline constexpr char kStopDescription[] =
    "Ends Think early; the rules file stays whole";
inline constexpr char kRatingDescription[] =
    "Keys 1 to 5 rate the answer, Bad to Good; Enter adds it as rated, Escape "
    "skips it";
inline constexpr char kWhyDescription[] =
    "Shows or hides what every theory answered";
inline constexpr char kUndoDescription[] =
    "Forgets this exchange's record again (Alt+U)";

}  // namespace orvanel::ui::text

#endif  // ORVANEL_UI_CONVERSATION_WINDOW_TEXT_H_
