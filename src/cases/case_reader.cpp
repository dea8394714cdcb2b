// Opening the cases: the format from --input or from the first byte that is
// not blank, and the cases given on the command line.
#include "cases/case_reader.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "cases/case_readers.h"
#include "flight/flight_choice.h"

namespace fragtraj {

std::vector<std::string> splitCaseTexts(const std::string& line) {
  std::vector<std::string> texts;
  std::size_t at = 0;
  while ((at = line.find_first_not_of(" \t", at)) != std::string::npos) {
    const std::size_t end = line.find_first_of(" \t", at);
    texts.push_back(line.substr(at, end - at));
    at = end;
  }
  return texts;
}

namespace {

class CommandLineCaseReader final : public CaseReader {
 public:
  CommandLineCaseReader(const std::vector<std::string>& lines, const EntryOverrides& overrides) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::vector<std::string> texts = splitCaseTexts(lines[i]);
      if (texts.size() != entryCount)
        throw CaseInputError("--case " + quotedForMessage(lines[i]) + ": " +
                             std::to_string(texts.size()) +
                             " texts where a case has 14 (the entries in the form's order)");
      Case c;
      c.number = static_cast<long>(i) + 1;
      c.carriedNames = carriedNames_;
      for (std::size_t entry = 0; entry < entryCount; ++entry) {
        if (!storeEntry(c, entry, texts[entry]) && !c.refused() && !overrides.covers(entry))
          c.refusal = refusedCell("--case " + std::to_string(c.number),
                                  "text " + std::to_string(entry + 1) + " (" +
                                      std::string(entryNames[entry]) + ")",
                                  texts[entry]);
      }
      overrides.apply(c);
      cases_.push_back(std::move(c));
    }
  }

  std::optional<Case> next() override {
    if (next_ == cases_.size()) return std::nullopt;
    return std::move(cases_[next_++]);
  }

 private:
  std::vector<Case> cases_;
  std::size_t next_ = 0;
};

// JSON Lines when the first line is a JSON object or array, or any whole JSON
// value (a file of JSON values that are not objects is refused line by line,
// not read as a CSV header); CSV otherwise.
InputFormat formatOf(std::string_view firstLine) {
  if (firstLine.starts_with('{') || firstLine.starts_with('[')) return InputFormat::jsonl;
  return nlohmann::json::accept(firstLine) ? InputFormat::jsonl : InputFormat::csv;
}

}  // namespace

std::unique_ptr<CaseReader> openCases(const CaseSource& source) {
  const EntryOverrides overrides(source.sets);
  if (!source.cases.empty()) {
    if (!source.path.empty()) throw CaseInputError("give a case file or --case, not both");
    return std::make_unique<CommandLineCaseReader>(source.cases, overrides);
  }
  if (source.path.empty()) throw CaseInputError("no cases: give a file, - for standard input, or --case");
  auto input = std::make_unique<ByteInput>(source.path);
  InputFormat format = source.format;
  if (format == InputFormat::automatic) format = formatOf(input->peekFirstLine());
  if (format == InputFormat::jsonl) return openJsonLinesCases(std::move(input), overrides, source.outputNames);
  return openCsvCases(std::move(input), overrides, source.outputNames);
}

bool storeFlight(Case& c, const std::string& text) {
  if (!text.empty() && !parseFlight(text)) return false;
  c.flight = text;
  return true;
}

std::string carriedNameClash(std::string_view name, const std::vector<std::string>& outputNames) {
  for (const std::string& output : outputNames) {
    if (name == output)
      return quotedForMessage(name) + " is a name of the output's own fields; rename it to carry it through";
  }
  return {};
}

}  // namespace fragtraj
