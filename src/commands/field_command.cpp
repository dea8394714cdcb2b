// fragtraj field: flies a field description's fragments and writes the
// summary and rings, or one shard's partial result.
#include <charconv>
#include <filesystem>
#include <iostream>
#include <memory>
#include <ostream>

#include "commands/command_set.h"
#include "commands/field_estimate.h"
#include "commands/field_files.h"
#include "commands/option_checks.h"
#include "commands/progress_line.h"
#include "field/field_partial.h"
#include "field/field_run.h"
#include "field/impacts_file.h"
#include "field/rings_map.h"
#include "records/command_errors.h"
#include "records/output_file.h"
#include "records/run_files.h"

namespace fragtraj {
namespace {

// Flies the fragments of a field description and writes either the summary and rings or one
// shard's partial. runField drives it: the shard text and file names are checked, the description
// is loaded with any files it names folded into its JSON, and the fragment range is worked out.
// simulateField then flies that range, passing fragments to FragmentOutputs when an impacts file
// or impact map was asked for, and returns the tally the final outputs are made from. The impact
// files are committed only after the flight has returned, so an exception on the way leaves them
// uncommitted.
struct FieldOptions {
  std::string description;
  std::string out = ".";
  unsigned threads = 0;
  std::string shard;  // I/N
  std::string impacts;
  std::string impactMap;
  std::string units = "si";
  bool quiet = false;
};

// "I/N" with 1 ≤ I ≤ N; nothing else.
std::optional<field::ShardId> parseShard(const std::string& text) {
  // The slash splits the text into two numbers, each of which must fill its side completely.
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) return std::nullopt;
  field::ShardId id;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const auto a = std::from_chars(begin, begin + slash, id.shard);
  const auto b = std::from_chars(begin + slash + 1, end, id.shards);
  if (a.ec != std::errc{} || a.ptr != begin + slash || b.ec != std::errc{} || b.ptr != end ||
      id.shard < 1 || id.shard > id.shards || id.shards > 1'000'000)
    return std::nullopt;
  return id;
}

// Returns the expected form when the text does not parse and nothing when it does, so a bad shard
// is refused while the options are being parsed.
const CLI::Validator shardText = expecting([](const std::string& text) -> std::optional<std::string> {
  if (!parseShard(text)) return "I/N with 1 <= I <= N <= 1000000";
  return std::nullopt;
});

// A file a description names under KEY lies beside it (or below it): its
// contents take the name's place, so the outputs, the partials and the merge
// carry them.
std::filesystem::path fileBeside(const std::string& name, const char* key, const std::string& descriptionPath) {
  // Normalising first exposes a path that climbs out midway: "a/../../x.csv" becomes "../x.csv"
  // and is refused, while "a/../x.csv" becomes "x.csv" and passes.
  const std::filesystem::path relative = std::filesystem::path(name).lexically_normal();
  if (name.empty() || relative.is_absolute() || (!relative.empty() && *relative.begin() == ".."))
    throw field::FieldDescriptionError(key, quotedForMessage(name) +
                                                " must name a file in the description's folder or below it");
  // A description given as a bare file name has an empty parent path, so the result is then
  // relative to the current folder.
  return std::filesystem::path(descriptionPath).parent_path() / relative;
}

// "exposures": "places.geojson": a GeoJSON collection of places.
void readPlacesFile(nlohmann::json& description, const std::string& descriptionPath) {
  // A copy, because the element it comes from is overwritten below while the error message still
  // needs the name.
  const std::string name = description["exposures"].get<std::string>();
  const std::filesystem::path file = fileBeside(name, "exposures", descriptionPath);
  const std::string text = readJsonObjectFile(file.string(), field::maxDescriptionBytes, "GeoJSON file of places");
  try {
    description["exposures"] = field::readDescription(text);
  } catch (const field::FieldDescriptionError& error) {
    // Rethrown under the description's own key with the file's name in front, so the message leads
    // to the places file and not to the description's text.
    throw field::FieldDescriptionError("exposures", printableText(name) + ": " + error.what());
  }
}

// "fragments": "arena.csv": the measured fragments, a row each.
void readFragmentsFile(nlohmann::json& description, const std::string& descriptionPath) {
  const std::string name = description["fragments"].get<std::string>();
  const std::filesystem::path file = fileBeside(name, "fragments", descriptionPath);
  description["fragments"] = field::measuredFragmentsCsv(file.string(), printableText(name));
}

// Substitutes the contents of named files before parsing, so parseFieldDescription sees the same
// JSON shape whether the places and fragments were written inline or kept in files. Description
// errors from any of these steps leave as one InputError that starts with the description's path.
field::FieldDescription loadDescription(const std::string& path) {
  const std::string text = readJsonObjectFile(path, field::maxDescriptionBytes, "field description");
  try {
    nlohmann::json description = field::readDescription(text);
    // For "-" the files beside the description are looked up in the current folder: the parent of
    // "./-" is ".".
    const std::string beside = path == "-" ? "./-" : path;
    // Only a string is taken as a file name; an inline value stays as it is for the parser. The
    // object test comes first because indexing another JSON type by key would throw.
    if (description.is_object() && description.contains("exposures") && description["exposures"].is_string())
      readPlacesFile(description, beside);
    if (description.is_object() && description.contains("fragments") && description["fragments"].is_string())
      readFragmentsFile(description, beside);
    return field::parseFieldDescription(description);
  } catch (const field::FieldDescriptionError& error) {
    throw InputError(printableText(path) + ": " + error.what());
  }
}

// The --impacts rows and the --impact-map points go to files that replace
// their targets when complete; a write that fails is thrown from the
// fragment that met it.
struct StreamOutput {
  // Each member is built on the one before it, so the declaration order below is the construction
  // order this relies on.
  explicit StreamOutput(const std::string& path)
      : file(path, LinkAtTarget::followedToStream), buffer(file), stream(&buffer) {
    // By default an ostream catches what its buffer throws and only sets badbit; with this mask
    // the buffer's exception is rethrown to the writer.
    stream.exceptions(std::ios::badbit);
  }
  void commit() {
    // Bytes still in the buffer must reach the file before it is committed, or the target would
    // lack its end.
    buffer.flushBuffer();
    file.commit();
  }

  OutputFile file;
  OutputFileBuffer buffer;
  std::ostream stream;
};

// What sees each fragment as it is flown: the impacts file, the impact map, both or neither.
class FragmentOutputs final : public field::FragmentSink {
 public:
  // Opens only the outputs that were asked for; each leaves its pointers null otherwise, and the
  // other methods test those pointers.
  FragmentOutputs(const FieldOptions& options, const field::FieldDescription& description) {
    if (!options.impacts.empty()) {
      impactsFile_ = std::make_unique<StreamOutput>(options.impacts);
      impacts_ = std::make_unique<field::ImpactsCsv>(impactsFile_->stream, description);
    }
    if (!options.impactMap.empty()) {
      // Tested before the map's file is opened, and before any fragment is flown.
      if (!description.site)
        throw InputError(printableText(options.description) + ": --impact-map needs a \"site\" in the description");
      mapFile_ = std::make_unique<StreamOutput>(options.impactMap);
      map_ = std::make_unique<field::ImpactPointsGeoJson>(mapFile_->stream, description);
    }
  }

  // Null when neither output is wanted, so the simulation is given no sink at all.
  field::FragmentSink* sink() { return impacts_ || map_ ? this : nullptr; }

  void take(std::span<const field::FlownFragment> fragments) override {
    if (impacts_) impacts_->take(fragments);
    if (map_) map_->take(fragments);
  }

  void commit() {
    if (impactsFile_) impactsFile_->commit();
    if (map_) {
      // The map is finished while its stream is still open to writes; after the commit it would be
      // too late to add to the file.
      map_->finish();
      mapFile_->commit();
    }
  }

 private:
  // Declared before the writers, so destroyed after them: the writers were given these files'
  // streams.
  std::unique_ptr<StreamOutput> impactsFile_, mapFile_;
  std::unique_ptr<field::ImpactsCsv> impacts_;
  std::unique_ptr<field::ImpactPointsGeoJson> map_;
};

// What the run writes besides the description it reads: the partial, or
// the pair, and the impacts.
void refuseSharedFiles(const FieldOptions& options, const std::optional<field::ShardId>& shard) {
  // An empty --out means the current folder, as "." does.
  const std::filesystem::path folder(options.out.empty() ? "." : options.out);
  std::vector<RunFile> outputs;
  if (!options.impacts.empty()) outputs.push_back({"--impacts", "--impacts' file", options.impacts});
  if (!options.impactMap.empty()) outputs.push_back({"--impact-map", "--impact-map's file", options.impactMap});
  if (shard) {
    const std::string name = field::partialFileName(*shard);
    outputs.push_back({"--out", "--out's " + name, folder / name});
  } else {
    // The map's name is checked even when the description turns out to have no site, because this
    // runs before the description is read.
    for (const char* name : {ringsFileName, summaryFileName, ringsMapFileName})
      outputs.push_back({"--out", std::string("--out's ") + name, folder / name});
  }
  const RunFile description{"", "the description", options.description};
  // Calls the overload that takes inputs and outputs as RunFile lists, not this function again.
  refuseSharedFiles(std::span(&description, 1), outputs);
}

// A shard has no HFD of its own: its run ends by saying what it flew and what gives the answer.
std::string shardNote(field::ShardId shard, field::IndexRange range, std::uint64_t fragments) {
  // The range is half open, so last minus first is the count: first 100 and last 200 make 100
  // fragments.
  return field::partialFileName(shard) + ": " + std::to_string(range.last - range.first) + " of the " +
         std::to_string(fragments) + " fragments flown; fragtraj field-merge of all " +
         std::to_string(shard.shards) + " parts gives the HFD\n";
}

// Estimates size and time for this run's own range, so a shard is judged by its share and not by
// the whole field. Prints only when largeRunNote returns a note.
void announceLargeRun(const FieldOptions& options, const field::FieldDescription& description,
                      field::IndexRange range, bool pair) {
  const std::uint64_t total = range.last - range.first;
  const double bytes =
      estimatedOutputBytes(description, total, {pair, !options.impacts.empty(), !options.impactMap.empty()});
  const auto seconds = estimatedSeconds(description, range, options.threads);
  if (const auto note = largeRunNote(total, options.threads, seconds, bytes))
    std::cerr << "fragtraj field: " << *note << '\n' << std::flush;
}

int runField(const FieldOptions& options) {
  // Text that is not empty has already passed shardText, so an empty result here means that no
  // shard was asked for.
  const auto shard = options.shard.empty() ? std::nullopt : parseShard(options.shard);
  // Comes before the description is loaded, so clashing file names are refused before any reading
  // or flying.
  refuseSharedFiles(options, shard);
  const field::FieldDescription description = loadDescription(options.description);
  const std::filesystem::path folder = outputFolder(options.out);
  // A full run is treated as shard 1 of 1, so both kinds of run get their range from the same
  // call.
  const field::ShardId piece = shard.value_or(field::ShardId{1, 1});
  const field::IndexRange range = field::shardRange(description.fragmentsFlown, piece.shard, piece.shards);

  // Set up ahead of the flight, so that a map without a site ends the run here and not after the
  // fragments are flown.
  FragmentOutputs fragments(options, description);
  if (!options.quiet) announceLargeRun(options, description, range, !shard);
  ProgressLine progress(!options.quiet && standardErrorIsTerminal(), "field", "fragments");
  const std::uint64_t total = range.last - range.first;
  // The callbacks come in order, all before simulateField returns.
  const field::FieldTally tally = field::simulateField(
      description, range,
      {options.threads, fragments.sink(),
       [&progress, total](std::uint64_t done) { progress.update(static_cast<long>(done), done, total); }});
  // Clears the progress line before the shard note or the summary goes to the same standard error.
  progress.clear();
  // Reached only if simulateField returned normally; the tally's own outputs are written after it.
  fragments.commit();
  const std::string version(programVersion);
  if (shard) {
    // The partial carries the program version beside the tally and the shard's number.
    writeWholeFile(folder / field::partialFileName(*shard), field::partialJson(description, tally, *shard, version));
    if (!options.quiet) std::cerr << shardNote(*shard, range, description.fragmentsFlown) << std::flush;
  } else {
    writeFieldOutputs(folder, field::SummarySource(description, tally, version), options.quiet,
                      unitsOf(options.units));
  }
  return exitDone;
}

}  // namespace

void registerFieldCommand(CommandSet& commands) {
  // Shared with the callback because CLI11 writes into these fields during parsing, after this
  // function has ended.
  auto options = std::make_shared<FieldOptions>();
  CLI::App* field = commands.add(
      "field", "Fly a fragment field and write its hazardous fragment distance, rings and counts",
      [options] { return runField(*options); });
  field->add_option("description", options->description, "The field description (JSON)")
      ->required()
      ->type_name("FIELD.json");
  field->add_option("--out", options->out,
                    "Folder for summary.json and rings.csv (and rings.geojson with a site), or the partial "
                    "(default: .)")
      ->check(outputFolderName);
  field->add_option("--threads", options->threads, "Threads (default: all cores)")
      ->check(atLeastOne);
  field->add_option("--shard", options->shard,
                    "Fly only shard I of N (contiguous fragment ranges); write part-I-of-N.json")
      ->type_name("I/N")
      ->check(shardText);
  field->add_option("--impacts", options->impacts,
                    "Also write one CSV row per fragment, with entries that fragtraj batch reruns")
      ->type_name("FILE")
      ->check(outputFileName);
  field->add_option("--impact-map", options->impactMap,
                    "Also write each placed fragment's impact point as GeoJSON (needs a \"site\")")
      ->type_name("FILE")
      ->check(outputFileName);
  addUnitsOption(*field, options->units);
  field->add_flag("--quiet", options->quiet, "No progress line and no summary on standard error");
  field->footer(
      "Outputs: summary.json (HFD and its 95 % interval, distance percentiles, counts,\n"
      "seed, version, description hash) and rings.csv, with a \"site\" also the map\n"
      "rings.geojson, or with --shard the partial part-I-of-N.json for fragtraj\n"
      "field-merge. Then, unless --quiet, a summary on standard error: the fragments\n"
      "flown and placed, and a line per zone; per criterion the HFD (m) and its\n"
      "interval, the cell that sets it, its hazardous fragments (with \"exposures\",\n"
      "the risk rings and the worst place); the farthest fragment, each warning.\n"
      "A fragment is hazardous with at least 79 J; a place is unsafe while more than\n"
      "one falls per 55.7 m². \"hazard\": {\"energy\": J, \"area\": m²} in the description\n"
      "sets both; \"hazards\": [{\"name\": ..., \"energy\": ..., \"area\": ...}, ...]\n"
      "gives each criterion its own HFD. \"zones\" gives each band of directions its\n"
      "own real count and draws; \"fragments\" (a list, or a CSV file beside the\n"
      "description) flies measured fragments, each standing for its weight.\n"
      "The description's keys: man fragtraj-field.\n"
      "Example: fragtraj field examples/shell_field.json --out field-out");
}

}  // namespace fragtraj
