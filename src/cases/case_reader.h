// Cases in: a CSV file with a header row, JSON Lines, or fourteen texts from
// the command line, each cell checked as the form checks a typed entry.
// Streams: one case at a time, memory flat in the number of cases.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "records/command_errors.h"
#include "model/entries.h"

namespace fragtraj {

// The input cannot be used at all (unreadable file, missing column, a bad
// --case or --set text): nothing runs, the command ends with status 2.
class CaseInputError : public InputError {
 public:
  using InputError::InputError;
};

enum class InputFormat { automatic, csv, jsonl };

// A field of the input that is not an entry, carried through to the output.
struct CarriedValue {
  std::string text;   // the CSV cell; for JSON, the string itself or the value's JSON text
  bool json = false;  // TEXT is JSON (a number, object, ...), not a string
};

struct Case {
  long number = 0;   // 1-based, in input order
  long line = 0;     // where the case begins in its file; 0 for --case
  std::array<std::string, entryCount> texts;  // the entries as given
  EntryValues values{};                       // as the form would store them
  // Names and values of the carried fields; the names are shared by all the
  // cases of a CSV file.
  std::shared_ptr<const std::vector<std::string>> carriedNames;
  std::vector<CarriedValue> carried;
  // The flight the case asks for (a "flight" column or member, as the
  // record names it, so that a record is rerun as it was flown); empty: the
  // command's.
  std::string flight;
  // Empty, or the one line saying why the case is refused (no run then):
  // file, line, column and text.
  std::string refusal;

  bool refused() const { return !refusal.empty(); }
};

// Where the cases come from, as the command line gives it.
struct CaseSource {
  std::string path;                // a file, "-" for standard input, or empty with cases
  InputFormat format = InputFormat::automatic;
  std::vector<std::string> cases;  // --case texts: fourteen texts apart by blanks
  std::vector<std::string> sets;   // --set NAME=TEXT, overriding an entry in every case
  // The names of the command's own output fields: a carried field named so
  // would stand twice in a record (and a reader would take one for the other).
  std::vector<std::string> outputNames;
};

// The input field that names a case's flight.
inline constexpr std::string_view flightFieldName = "flight";

// Stores TEXT as C's flight; false (C unchanged) unless empty, calculator or accurate.
bool storeFlight(Case& c, const std::string& text);

// The refusal of a carried field NAME that is one of OUTPUT_NAMES; empty otherwise.
std::string carriedNameClash(std::string_view name, const std::vector<std::string>& outputNames);

class CaseReader {
 public:
  virtual ~CaseReader() = default;
  // The next case in input order, or nothing at the end. Throws
  // CaseInputError when the input cannot be read on.
  virtual std::optional<Case> next() = 0;
  // The carried fields' names, fixed once the reader is open (a JSON Lines
  // file: those of its first object).
  const std::vector<std::string>& carriedNames() const { return *carriedNames_; }
  // Bytes read so far and the file's size (0 when unknown), for a progress line.
  std::uint64_t bytesRead() const { return bytesRead_.load(std::memory_order_relaxed); }
  std::uint64_t totalBytes() const { return totalBytes_; }

 protected:
  std::shared_ptr<const std::vector<std::string>> carriedNames_ =
      std::make_shared<const std::vector<std::string>>();
  std::atomic<std::uint64_t> bytesRead_{0};
  std::uint64_t totalBytes_ = 0;
};

// The texts of one --case, apart by blanks (spaces and tabs).
std::vector<std::string> splitCaseTexts(const std::string& line);

// Opens SOURCE; throws CaseInputError for a usage error found before any case
// runs (an unreadable file, a missing column, a refused --set or --case text).
std::unique_ptr<CaseReader> openCases(const CaseSource& source);

}  // namespace fragtraj
