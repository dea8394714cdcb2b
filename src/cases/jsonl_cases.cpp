// Cases from JSON Lines through nlohmann-json: one object per line, entries
// by name as strings or numbers (a number stands for the text it is written
// with), every other member carried through. Blank lines are passed over.
#include <nlohmann/json.hpp>

#include "cases/case_readers.h"
#include "base/json_check.h"

namespace fragtraj {
namespace {

using Json = nlohmann::ordered_json;

bool blankLine(const std::string& line) {
  return line.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Each line is joined from input pieces, checked, parsed, and split into entries and carried
// members. A fault in a line's content becomes the refusal text of its Case instead of an
// exception, so the lines after it are still read. Only the first refusal is kept, while storing
// goes on for the rest of the object.
class JsonLinesCaseReader final : public CaseReader {
 public:
  JsonLinesCaseReader(std::unique_ptr<ByteInput> input, const EntryOverrides& overrides,
                      const std::vector<std::string>& outputNames)
      : input_(std::move(input)), overrides_(overrides), outputNames_(outputNames) {
    totalBytes_ = input_->size();
    // Read ahead so that carriedNames_ is settled before the caller asks for a case; next() hands
    // this one out first.
    first_ = readCase();
    if (first_) {
      // The first object's other members name the carried fields of the output.
      if (first_->carriedNames) carriedNames_ = first_->carriedNames;
    }
  }

  std::optional<Case> next() override {
    if (first_) {
      std::optional<Case> c = std::move(first_);
      // A moved-from optional still counts as holding a value; without the reset next() would
      // never get past the first case.
      first_.reset();
      return c;
    }
    return readCase();
  }

 private:
  // The next line that is not blank; false at the end of the input.
  bool nextLine() {
    do {
      line_.clear();
      lineNumber_ += 1;
      for (;;) {
        const std::string_view piece = input_->nextPiece();
        if (piece.empty()) {
          // An empty piece is the end of the input; text already gathered is a last line without a
          // line end and is still used.
          if (line_.empty()) return false;
          break;
        }
        line_ += piece;
        if (line_.back() == '\n' || line_.back() == '\r') break;
      }
    } while (blankLine(line_));
    return true;
  }

  std::optional<Case> readCase() {
    if (!nextLine()) return std::nullopt;
    Case c;
    c.number = ++count_;
    c.line = lineNumber_;
    const std::string where = input_->name() + ":" + std::to_string(lineNumber_);
    TopLevelNumberTexts numberTexts;
    // Checked first, so that nothing is built from a line nested too deep,
    // too wide, with a key twice or a number out of range.
    std::string_view text = line_;
    while (text.ends_with('\n') || text.ends_with('\r')) text.remove_suffix(1);
    std::optional<JsonFault> fault = checkJson(text, &numberTexts);
    Json object;
    if (!fault) {
      object = Json::parse(text);
      if (!object.is_object()) fault = JsonFault{"", "a JSON " + std::string(object.type_name()) +
                                                         ", not an object (one case per line)"};
    }
    if (fault) {
      c.refusal = where + ": " + fault->text();
      c.carriedNames = carriedNames_;
      // Keeps the carried fields parallel to their names, each one empty.
      c.carried.resize(carriedNames_->size());
      bytesRead_.store(input_->consumed(), std::memory_order_relaxed);
      return c;
    }
    std::array<std::string, entryCount> rawTexts;
    for (const auto& [name, text] : numberTexts) {
      if (const auto entry = entryIndex(name)) rawTexts[*entry] = text;
    }
    // The order matters: entries covered by an override are skipped here, so a missing or bad
    // member does not refuse the case, and apply() fills them in last.
    storeEntries(c, object, rawTexts, where);
    storeCarried(c, object, where);
    overrides_.apply(c);
    bytesRead_.store(input_->consumed(), std::memory_order_relaxed);
    return c;
  }

  void storeEntries(Case& c, const Json& object, const std::array<std::string, entryCount>& raw,
                    const std::string& where) {
    for (std::size_t entry = 0; entry < entryCount; ++entry) {
      if (overrides_.covers(entry)) continue;
      const std::string name(entryNames[entry]);
      const auto member = object.find(name);
      std::string text;
      bool usable = true;
      if (member == object.end()) {
        if (!c.refused()) c.refusal = where + ": no member " + quotedForMessage(name);
        continue;
      }
      if (member->is_string()) {
        text = member->get<std::string>();
      } else if (member->is_number_float()) {
        // The text as written is kept, since a double would turn 1.50 into 1.5. Whole numbers too
        // large for 64 bits are parsed as floats and come this way too.
        text = raw[entry];
      } else if (member->is_number_integer()) {
        text = member->dump();
      } else {
        text = member->dump();
        // true, null, arrays and objects are refused for their type, whatever the checker says of
        // their text.
        usable = false;
      }
      // storeEntry stands first in the condition so that the text is stored even when the case is
      // already refused.
      if ((!storeEntry(c, entry, text) || !usable) && !c.refused())
        c.refusal = refusedCell(where, quotedForMessage(name), text);
    }
  }

  // Every name pushed has a value pushed with it, since RecordWriter pairs them by index. Entries
  // and the flight member are left out of both.
  void storeCarried(Case& c, const Json& object, const std::string& where) {
    auto names = std::make_shared<std::vector<std::string>>();
    for (const auto& [name, value] : object.items()) {
      if (entryIndex(name)) continue;
      if (name == flightFieldName) {
        // is_string() must come first, because get<std::string>() throws for any other type.
        if (!(value.is_string() && storeFlight(c, value.get<std::string>())) && !c.refused())
          c.refusal = where + ": member \"flight\": expected \"calculator\" or \"accurate\", not " +
                      quotedForMessage(value.dump());
        continue;
      }
      if (const std::string clash = carriedNameClash(name, outputNames_); !clash.empty() && !c.refused())
        c.refusal = where + ": member " + clash;
      names->push_back(name);
      if (value.is_string()) {
        c.carried.push_back({value.get<std::string>(), false});
      } else {
        // The flag marks the text as JSON, so 5 and "5" stay distinct.
        c.carried.push_back({value.dump(), true});
      }
    }
    // Cases with the same members in the same order share one list; any other case keeps its own,
    // and CSV output then looks its values up by name.
    if (*names == *carriedNames_) {
      c.carriedNames = carriedNames_;
    } else {
      c.carriedNames = std::move(names);
    }
  }

  std::unique_ptr<ByteInput> input_;
  // Copies, so the reader does not depend on the caller's arguments after construction.
  EntryOverrides overrides_;
  std::vector<std::string> outputNames_;
  std::string line_;
  long lineNumber_ = 0;
  long count_ = 0;
  std::optional<Case> first_;
};

}  // namespace

std::unique_ptr<CaseReader> openJsonLinesCases(std::unique_ptr<ByteInput> input,
                                               const EntryOverrides& overrides,
                                               const std::vector<std::string>& outputNames) {
  return std::make_unique<JsonLinesCaseReader>(std::move(input), overrides, outputNames);
}

}  // namespace fragtraj
