// fragtraj maxrange: for each case, the departure angle that carries the
// fragment farthest and the whole result there; the range curve and the
// safety envelope of the scanned paths into files of their own.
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

namespace fragtraj {
namespace {

struct MaxRangeOptions {
  CaseOptions cases;
  std::string format = "csv";
  std::string angles = "0:90";
  double tolerance = 0.01;
  std::string curve;     // file for the range curve
  std::string envelope;  // file for the safety envelope
  double bin = 0;        // 0: the case's step
  std::vector<std::string> grid;
};

// Looked up once rather than for each case. The result is dereferenced unchecked, so "step" must
// remain an entry name.
const std::size_t stepEntry = *entryIndex("step");

// The bin width for C: --bin, or the case's step when that is a usable width.
double binWidth(const MaxRangeOptions& options, const Case& c) {
  if (options.bin > 0) return options.bin;
  // The sign of the step is dropped, so -5 gives bins of 5 m. A step of zero, an infinity or a NaN
  // cannot be a width, and 1 m stands in for it.
  const double step = std::fabs(static_cast<double>(c.values[stepEntry]));
  return std::isfinite(step) && step > 0 ? step : 1.0;
}

// One writer serves the records and both side files, so the carried-through columns are the same
// in all three. Each header is made from the same field list as its rows; the two must be changed
// together or the columns no longer match.
class MaxRangeRecords {
 public:
  MaxRangeRecords(RecordFormat format, const std::vector<std::string>& carried)
      : writer_(format, carried) {}

  std::string header() const { return writer_.header(maxRangeRecordFields()); }
  std::string curveHeader() const { return writer_.header(curveRowFields()); }
  std::string envelopeHeader() const { return writer_.header(envelopeRowFields()); }

  // The case's record; RESULT is null for a refused case.
  void append(std::string& out, const Case& c, const MaxRangeResult* result) const {
    writer_.append(out, maxRangeRecordFields(), MaxRangeRecord{&c.texts, result}, c);
  }
  void appendCurve(std::string& out, const Case& c, const MaxRangeResult& result) const {
    // One row per scanned angle, each with the case's number, by which it can be joined to its
    // record. The row points at the curve's own element, so it must not outlive this call.
    for (const CurvePoint& point : result.curve)
      writer_.append(out, curveRowFields(), CurveRow{c.number, &point}, c);
  }
  void appendEnvelope(std::string& out, const Case& c, const SafetyEnvelope& envelope) const {
    for (const SafetyEnvelope::Bin& bin : envelope.bins())
      writer_.append(out, envelopeRowFields(), EnvelopeRow{c.number, &bin}, c);
  }

 private:
  RecordWriter writer_;
};

// A validator from a parser that sets "expected ..., not TEXT" when it refuses TEXT.
CLI::Validator parsedBy(std::function<bool(const std::string& text, std::string& error)> parses) {
  // CLI11 takes an empty string for acceptance, so a parser that refuses a text must also set
  // error, or the refusal is lost. The message quotes what the user typed, hence printableText.
  return CLI::Validator(
      [parses = std::move(parses)](std::string& text) {
        std::string error;
        return parses(text, error) ? std::string() : printableText(error);
      },
      "");
}

const CLI::Validator angleRangeText = parsedBy([](const std::string& text, std::string& error) {
  return parseAngleRange(text, error).has_value();
});
// Sees a single --grid at a time, as a list of one; what concerns several axes together comes out
// when runMaxRange parses the whole list.
const CLI::Validator gridAxisText = parsedBy([](const std::string& text, std::string& error) {
  return parseMaxRangeGrid({text}, error).has_value();
});

int runMaxRange(const MaxRangeOptions& options) {
  std::vector<RunFile> sideFiles;
  if (!options.curve.empty()) sideFiles.push_back({"--curve", "--curve's file", options.curve});
  if (!options.envelope.empty()) sideFiles.push_back({"--envelope", "--envelope's file", options.envelope});
  std::string error;
  // Dereferenced without a test: the option's check covers typed text, and the default "0:90" must
  // stay parsable by itself.
  const AngleRange angles = *parseAngleRange(options.angles, error);  // checked as an option
  auto axes = parseMaxRangeGrid(options.grid, error);
  if (!axes) throw CommandError("--grid: " + printableText(error));  // across the axes
  // The names of all outputs are given, the curve's and envelope's too, whether or not those files
  // were asked for.
  CaseCommandRun command(
      "maxrange", options.cases,
      outputNamesOf(maxRangeRecordFields(), curveRowFields(), envelopeRowFields(), gridRowFields()),
      std::move(sideFiles));
  command.overGrid(std::move(*axes));
  const MaxRangeRecords records(recordFormat(options.format), command.carriedNames());
  // A null pointer means that the file was not asked for, and the work below tests for it. Both
  // are opened before the first case is flown, so a file that cannot be opened is found before
  // that work is spent.
  std::unique_ptr<OrderedFile> curve, envelope;
  if (!options.curve.empty()) {
    curve = std::make_unique<OrderedFile>(options.curve, records.curveHeader());
  }
  if (!options.envelope.empty()) {
    envelope = std::make_unique<OrderedFile>(options.envelope, records.envelopeHeader());
  }
  MaxRangeSettings base;
  base.angles = angles;
  base.tolerance = options.tolerance;

  const RunChecking& checking = command.checking();
  // Gives true when the case has no result, either refused or without a best angle, and false when
  // one was found. The captured locals are used by reference and stay alive because command.run is
  // called from this same function.
  const auto work = [&](const Case& c, std::string& out, std::string& messages) {
    if (c.refused()) {
      records.append(out, c, nullptr);
      // A refused case still hands in its number with no rows, as every case does once per side
      // file; leaving it out would make a gap in the order the rows are written in.
      if (curve) curve->put(c.number, {});
      if (envelope) envelope->put(c.number, {});
      return true;
    }
    // A copy for each case, since the flight choice and the envelope pointer set below belong to
    // one case and must not reach the next.
    MaxRangeSettings settings = base;
    chooseFlight(settings, c, checking);
    std::optional<SafetyEnvelope> bins;
    // The search fills the bins through this pointer, so bins is declared outside the condition
    // and lives until its rows are written. It holds a value exactly when envelope is set, which
    // is why it is dereferenced below without a further test.
    if (envelope) settings.envelope = &bins.emplace(binWidth(options, c));
    MaxRangeResult result = findMaxRange(c.values, settings);
    if (result.status == MaxRangeStatus::found) {
      // The case's values hold the angle as given, not the one found. The copy carries the best
      // angle, so with 45 typed and 38 found, the result is completed for 38, while c itself stays
      // unchanged for its record.
      EntryValues best = c.values;
      best[*entryIndex("angle")] = result.bestAngle;
      completeFlown(result.best, best, c, checking, messages);
    }
    // Comes after completeFlown, which works on the result.best that the record shows. A search
    // that found nothing is recorded too, with its result; a null result is kept for refused
    // cases.
    records.append(out, c, &result);
    if (curve) {
      std::string rows;
      records.appendCurve(rows, c, result);
      curve->put(c.number, std::move(rows));
    }
    if (envelope) {
      // The warning goes among the messages and leaves the returned value alone: a case with
      // dropped envelope parts can still count as found.
      if (const std::string warning = bins->droppedWarning(); !warning.empty())
        messages += "fragtraj maxrange: record " + std::to_string(c.number) + ": " + warning + "\n";
      std::string rows;
      records.appendEnvelope(rows, c, *bins);
      envelope->put(c.number, std::move(rows));
    }
    return result.status != MaxRangeStatus::found;
  };
  // The side files are finished in a callback handed to run, since run's own result is what this
  // function returns.
  return command.run(records.header(), work, [&] {
    if (curve) curve->finish();
    if (envelope) envelope->finish();
  });
}

}  // namespace

void registerMaxrangeCommand(CommandSet& commands) {
  // Shared with the callback, which outlives this function; the options bound below write into the
  // same object.
  auto options = std::make_shared<MaxRangeOptions>();
  CLI::App* maxrange = addCaseCommand(
      commands, "maxrange", "For each case, the departure angle of the greatest range, and the result there",
      options->cases, [options] { return runMaxRange(*options); });
  addCsvOrJsonlOption(*maxrange, options->format);
  maxrange->add_option("--angles", options->angles, "Angles searched, degrees (default 0:90)")
      ->type_name("FROM:TO")
      ->check(angleRangeText);
  maxrange->add_option("--tolerance", options->tolerance,
                       "The best angle to within this, degrees (default 0.01)")
      ->check(aboveZero);
  maxrange->add_option("--curve", options->curve,
                       "Write range, time of flight, terminal speed and impact energy per scanned angle")
      ->type_name("FILE")
      ->check(outputFileName);
  maxrange->add_option("--envelope", options->envelope,
                       "Write the greatest height any scanned path reaches per ground-distance bin")
      ->type_name("FILE")
      ->check(outputFileName);
  // A typed 0 is refused, so a bin of 0 in the options can mean "not given" to binWidth.
  maxrange->add_option("--bin", options->bin, "Envelope bin width, m (default: the case's step)")
      ->check(aboveZero);
  maxrange->add_option("--grid", options->grid,
                       "Run every point of a grid over entries (repeatable), e.g. mass=0.001:0.1:20:log")
      ->type_name("NAME=FROM:TO:COUNT[:log]")
      ->check(gridAxisText);
  // The column lists come from the same field functions as the headers, so a new column appears in
  // the help by itself. The degrees and percentages of the search are plain text here and have to
  // be kept in step with it by hand.
  maxrange->footer(
      "A scan at 1 degree over --angles, a look at 0.1 degree within 1.5 degrees of the\n"
      "best three angles, then Brent's bounded search within 0.1 degree of the best three\n"
      "to --tolerance; the range is the results panel's Horizontal Range, and the best run\n"
      "made is the result. Only runs the check finds ok count. Angles are singles, as typed.\n"
      "With --flight accurate the range is smooth over angle: the scan, then Brent's\n"
      "bounded search within 1 degree of the best three; the range is where the path\n"
      "meets the ground. A case's own flight column chooses its flight.\n"
      "The envelope also takes paths between the scanned angles, halving each gap\n"
      "while its middle path raises it by more than 0.1 % of its height (to 1/64 degree).\n"
      "Columns: the carried-through columns, " +
      helpFieldList(fieldInfos(maxRangeRecordFields()), 39) + "\n"
      "(with --grid, the entries are the grid point's values).\n"
      "--curve rows: the carried-through columns, " +
      helpFieldList(fieldInfos(curveRowFields()), 43) + ".\n"
      "--envelope rows: the carried-through columns, " +
      helpFieldList(fieldInfos(envelopeRowFields()), 46) + ".\n"
      "Example: fragtraj maxrange --case \"0 0 45 800 15 21 760 .5 1 .01 7800 0 0 1\"");
}

}  // namespace fragtraj
