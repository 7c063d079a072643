// The ways "orvanel-cli evaluate" shows the brain's EvaluationReport: the
// terminal table, one JSON document, and a TSV file of one row per
// exchange. They only word the report: every count and rate in them is
// the brain's (evaluation/evaluation.h).
#ifndef ORVANEL_TOOLS_EVALUATION_OUTPUT_H_
#define ORVANEL_TOOLS_EVALUATION_OUTPUT_H_

#include <cstddef>
#include <cstdio>
#include <string>

#include "evaluation/evaluation.h"
#include "json_output.h"

namespace orvanel::cli {

// How a report names its exchanges in the misses it lists: a file's name
// ("notes.tsv:4:") or the history ("record 3:", 0-based as dump counts).
struct MissNames {
  std::string file;  // empty: the brain's history
};

// The table: totals, per theory, per surety band, the learning curve (for a
// replay) and the worst `misses` misses (for a run against a file), ready
// for a terminal (what it quotes is escaped).
std::string ReportTable(const EvaluationReport& report, const MissNames& names,
                        size_t misses);

// The document of --json: "kind", "exchanges", "scored", "hits",
// "hit_rate", "by_theory", "by_surety", "curve" (each point "taught",
// "hit_rate" and, for a replay, "hit_rate_without_think"), and for a run
// against a file "misses" (each "line", "input", "answer", "right_answer",
// "overlap"). A rate of nothing scored is null.
Json ReportJson(const EvaluationReport& report, size_t misses);

// Writes a header line and one row per exchange to `out`: index, input,
// answer, right answer, hit (1 or 0), overlap (3 decimals), theory ID,
// surety, tab-separated; the rendered sentences hold no tab.
void WriteReportTsv(const EvaluationReport& report, std::FILE* out);

// `fraction` as a percentage with one decimal ("48.0%"), or "-" for none.
std::string Percent(const std::optional<double>& fraction);

}  // namespace orvanel::cli

#endif  // ORVANEL_TOOLS_EVALUATION_OUTPUT_H_
