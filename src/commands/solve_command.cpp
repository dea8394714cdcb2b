// fragtraj solve: for each case, the speed, angle, form coefficient or mass
// that gives the report's range the value asked for (both angles, low and
// high path), or a status saying why there is none.
#include <cmath>
#include <memory>

#include "commands/record_writer.h"
#include "cases/field_docs.h"
#include "worstcase/worstcase_fields.h"
#include "commands/case_command.h"
#include "commands/range_texts.h"
#include "commands/option_checks.h"
#include "commands/run_checks.h"
#include "commands/worstcase_support.h"
#include "worstcase/max_range.h"
#include "worstcase/range_solve.h"

namespace fragtraj {
namespace {

// Searches, for each case, the value of one entry that meets a target range, and writes a record
// per solution. runSolve turns the options into one SolveSettings; its work function copies that
// for the case, sets the flight, runs the search, completes the flights the solutions carry and
// hands them to SolveRecords. Completion must come before writing, since it adds warnings and the
// check to outcomes that the records point to. The work function returns true for a refused case
// or one with a path left unsolved.
struct SolveOptions {
  CaseOptions cases;
  std::string format = "csv";
  double range = NAN;
  std::string unknown;
  std::string bracket;
  double tolerance = 0.01;
};

// "LO:HI" with LO < HI, or nothing.
std::optional<std::pair<float, float>> parseBracket(const std::string& text) {
  const auto bracket = parseSinglePair(text);
  // The comparison is negated so that a NaN end, which compares false, would be refused as well.
  // 5:5 and 9:3 are refused too.
  if (!bracket || !(bracket->first < bracket->second)) return std::nullopt;
  return bracket;
}

const CLI::Validator bracketText = expecting([](const std::string& text) -> std::optional<std::string> {
  if (!parseBracket(text)) return "LO:HI with LO < HI";
  return std::nullopt;
});

class SolveRecords {
 public:
  SolveRecords(RecordFormat format, const std::vector<std::string>& carried) : writer_(format, carried) {}

  std::string header() const { return writer_.header(solveRecordFields()); }

  // One record per solution of the search SETTINGS asked for; a refused
  // case (RESULT null) gets one.
  void append(std::string& out, const Case& c, const SolveSettings& settings, const SolveResult* result) const {
    if (result == nullptr) {
      appendOne(out, c, settings, nullptr, {}, 0);
      return;
    }
    // Two solutions are told apart by position alone, so the search must give the low path first.
    // A single solution gets an empty path name. The run count belongs to the whole search and is
    // repeated in both records, so adding it up over them counts it twice.
    const bool twoPaths = result->solutions.size() == 2;
    for (std::size_t i = 0; i < result->solutions.size(); ++i)
      appendOne(out, c, settings, &result->solutions[i], twoPaths ? (i == 0 ? "low" : "high") : "",
                result->runs);
  }

 private:
  void appendOne(std::string& out, const Case& c, const SolveSettings& settings, const Solution* s,
                 std::string_view path, long runs) const {
    // The record holds pointers to the case's texts, the settings and the solution, so these must
    // live until append returns.
    writer_.append(out, solveRecordFields(), SolveRecord{&c.texts, &settings, s, path, runs}, c);
  }

  RecordWriter writer_;
};

int runSolve(const SolveOptions& options) {
  CaseCommandRun command("solve", options.cases, outputNamesOf(solveRecordFields()));
  SolveSettings settings;
  // Read without a test: the option is required, and its validator admits just four names, each of
  // which parseSolveFor must know.
  settings.unknown = *parseSolveFor(options.unknown);
  settings.target = options.range;
  settings.tolerance = options.tolerance;
  if (!options.bracket.empty()) settings.bracket = parseBracket(options.bracket);
  const RunChecking& checking = command.checking();
  const SolveRecords records(recordFormat(options.format), command.carriedNames());
  const auto work = [&](const Case& c, std::string& out, std::string& messages) {
    if (c.refused()) {
      records.append(out, c, settings, nullptr);
      return true;
    }
    // A copy for this case, so that its own flight column cannot change the settings the other
    // cases start from.
    SolveSettings chosen = settings;
    chooseFlight(chosen, c, checking);
    SolveResult result = solveForRange(c.values, chosen);
    for (Solution& s : result.solutions) {
      // A solution with another status gets no warning lines and no check here, but its record is
      // still written below.
      if (s.status != SolveStatus::solved && s.status != SolveStatus::unresolved) continue;
      // The flight used the value found, not the one typed, so the check must get the same
      // entries. If a case has speed 800 and the search ends at 640, the run is checked against
      // 640.
      EntryValues at = c.values;
      at[*entryIndex(entryNameOf(settings.unknown))] = s.value;
      completeFlown(s.flown, at, c, checking, messages);
    }
    records.append(out, c, chosen, &result);
    bool unsolved = false;
    // One path is enough to make the case unsolved: low solved with high unresolved gives true.
    for (const Solution& s : result.solutions) unsolved |= s.status != SolveStatus::solved;
    return unsolved;
  };
  return command.run(records.header(), work);
}

}  // namespace

void registerSolveCommand(CommandSet& commands) {
  // Shared with the callback because the parser fills these members, and the command runs, after
  // this function has returned.
  auto options = std::make_shared<SolveOptions>();
  CLI::App* solve = addCaseCommand(
      commands, "solve", "For each case, the speed, angle, form coefficient or mass that gives a range",
      options->cases, [options] { return runSolve(*options); });
  solve->add_option("--range", options->range, "The range to meet, m")->required()->check(distance);
  solve->add_option("--for", options->unknown, "The entry to solve for")
      ->required()
      ->check(oneOf({"speed", "angle", "form_coefficient", "mass"}));
  solve->add_option("--bracket", options->bracket,
                    "Search between these values (default: grown from the case's value; for "
                    "angle, 0:90)")
      ->type_name("LO:HI")
      ->check(bracketText);
  solve->add_option("--tolerance", options->tolerance, "Meet the range to within this, m (default 0.01)")
      ->check(aboveZero);
  addCsvOrJsonlOption(*solve, options->format);
  solve->footer(
      "The range must change one way over the bracket; then Brent's root finder, and where\n"
      "it ends at a jump of the range's staircase, the teeth beside it. Solved: within\n"
      "--tolerance plus one step of the target. Only runs the check finds ok count. For angle\n"
      "two records, the low and the high path on each side of the maximum range.\n"
      "solution: solved, out_of_reach (limit_value and limit_range name the nearest\n"
      "reachable), not_monotonic, unresolved (the range jumps over the target; value is the\n"
      "nearest tried) or no_landing. The value found is a single, as typed.\n"
      "With --flight accurate the range is smooth: TOMS 748 instead of the teeth, and\n"
      "solved means within --tolerance. A case's own flight column chooses its flight.\n"
      "Columns: the carried-through columns, " +
      helpFieldList(fieldInfos(solveRecordFields()), 39) + ".\n"
      "Example: fragtraj solve --for speed --range 600 --case \"0 0 45 800 15 21 760 .5 1 .01 7800 0 0 1\"");
}

}  // namespace fragtraj
