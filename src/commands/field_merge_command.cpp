// fragtraj field-merge: the partials of every shard into the outputs of one
// unsplit run; a lost, repeated or foreign shard is named and nothing is written.
#include <memory>

#include "commands/command_set.h"
#include "commands/field_files.h"
#include "commands/option_checks.h"
#include "field/field_partial.h"
#include "records/command_errors.h"
#include "records/run_files.h"

namespace fragtraj {
namespace {

struct MergeOptions {
  std::vector<std::string> parts;
  std::string out = ".";
  std::string units = "si";
  bool quiet = false;
};

// The pair the merge writes must not be one of the partials it reads.
void refuseSharedFiles(const MergeOptions& options) {
  std::vector<RunFile> inputs;
  for (const std::string& path : options.parts) inputs.push_back({"", "the partial " + printableText(path), path});
  // An empty name means the current folder, as it does in outputFolder; the two must agree or the
  // comparison would look at other files than those written.
  const std::filesystem::path folder(options.out.empty() ? "." : options.out);
  std::vector<RunFile> outputs;
  // The map is listed even though a site may be absent: whether there is one is known after the
  // partials are read, and this check runs before that.
  for (const char* name : {ringsFileName, summaryFileName, ringsMapFileName})
    outputs.push_back({"--out", std::string("--out's ") + name, folder / name});
  refuseSharedFiles(inputs, outputs);
}

int runMerge(const MergeOptions& options) {
  // Done first, from the names alone, so a clash is reported before any partial is read.
  refuseSharedFiles(options);
  std::vector<field::PartialText> parts;
  // Each text travels with its printable path, so that a message about a partial can name its
  // file.
  for (const std::string& path : options.parts)
    parts.push_back({printableText(path), readJsonObjectFile(path, field::maxPartialBytes, "partial field result")});
  field::MergedField merged;
  try {
    merged = field::mergePartials(parts);
  } catch (const field::FieldMergeError& error) {
    // Turned into the commands' own error for bad input, with the merge's wording kept.
    throw InputError(error.what());
  }
  // Another version may fly the same fragments differently.
  if (merged.programVersion != programVersion)
    throw InputError(parts.front().name + ": written by fragtraj " + printableText(merged.programVersion) +
                         ", this is " + std::string(programVersion));
  // outputFolder may create the folder, so it is called after the last check: a refused merge
  // leaves no new folder behind.
  writeFieldOutputs(outputFolder(options.out),
                    field::SummarySource(merged.description, merged.tally, merged.programVersion), options.quiet,
                    unitsOf(options.units));
  return exitDone;
}

}  // namespace

void registerFieldMergeCommand(CommandSet& commands) {
  // The options below are bound to these fields by reference and the callback holds its own
  // pointer, which keeps them alive after this function has returned.
  auto options = std::make_shared<MergeOptions>();
  CLI::App* merge = commands.add(
      "field-merge", "Merge the partial results of every shard of a field", [options] { return runMerge(*options); });
  // Being required, the list has at least one entry, which runMerge relies on when it names
  // parts.front().
  merge->add_option("parts", options->parts, "The part-I-of-N.json files of all N shards")->required();
  merge->add_option("--out", options->out,
                    "Folder for summary.json and rings.csv (and rings.geojson with a site) (default: .)")
      ->check(outputFolderName);
  addUnitsOption(*merge, options->units);
  merge->add_flag("--quiet", options->quiet, "No summary on standard error");
  merge->footer(
      "Writes what an unsplit fragtraj field run writes, and ends with its summary on\n"
      "standard error (not with --quiet). Parts flown by another flight, with other hazard\n"
      "criteria, from another description or by another version are refused.\n"
      "Example: fragtraj field-merge out/part-*-of-4.json --out out");
}

}  // namespace fragtraj
