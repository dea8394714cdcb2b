// Cases from CSV through libcsv (RFC 4180: quoted fields, doubled quotes, CR
// LF and LF line ends). Columns are found by name in the header row; blank
// lines are passed over; a field's spaces are part of it.
#include <csv.h>

#include <algorithm>
#include <deque>

#include "cases/byte_input.h"
#include "cases/case_readers.h"
#include "cases/csv_parser.h"
#include "cases/entry_cells.h"
#include "base/json_check.h"

namespace fragtraj {
namespace {

// A record keeps at most maxObjectMembers fields, as a JSON object its
// members; FIELD_COUNT counts them all.
struct Record {
  std::vector<std::string> fields;
  std::vector<long> lines;  // the line each field begins on
  std::size_t fieldCount = 0;
};

// A line that holds nothing but blanks is no record.
bool blank(const Record& record) {
  return record.fields.size() == 1 &&
         record.fields[0].find_first_not_of(" \t") == std::string::npos;
}

class CsvCaseReader final : public CaseReader {
 public:
  CsvCaseReader(std::unique_ptr<ByteInput> input, const EntryOverrides& overrides,
                const std::vector<std::string>& outputNames)
      : input_(std::move(input)), overrides_(overrides) {
    totalBytes_ = input_->size();
    Record header;
    if (!nextRecord(header)) throw CaseInputError(input_->name() + ": no header row");
    if (header.fieldCount > maxObjectMembers)
      throw CaseInputError(input_->name() + ":" + std::to_string(header.lines.front()) +
                           ": a header of more than " + std::to_string(maxObjectMembers) + " columns");
    findColumns(header);
    for (const std::string& name : *carriedNames_) {
      if (const std::string clash = carriedNameClash(name, outputNames); !clash.empty())
        throw CaseInputError(input_->name() + ": column " + clash);
    }
  }

  std::optional<Case> next() override {
    Record record;
    if (!nextRecord(record)) return std::nullopt;
    Case c;
    c.number = ++count_;
    c.line = record.lines.front();
    c.carriedNames = carriedNames_;
    if (record.fieldCount != columnCount_) {
      c.refusal = input_->name() + ":" + std::to_string(c.line) + ": " +
                  std::to_string(record.fieldCount) + " fields where the header has " +
                  std::to_string(columnCount_);
    }
    c.carried.reserve(carriedColumns_.size());
    for (const std::size_t column : carriedColumns_)
      c.carried.push_back({column < record.fields.size() ? record.fields[column] : std::string{}});
    for (std::size_t entry = 0; entry < entryCount; ++entry) {
      if (overrides_.covers(entry)) continue;
      const std::size_t column = entryColumns_[entry];
      if (column >= record.fields.size()) continue;  // refused above
      if (!storeEntry(c, entry, record.fields[column]) && !c.refused()) {
        const std::string at = input_->name() + ":" + std::to_string(record.lines[column]);
        c.refusal = refusedCell(at, "column " + std::to_string(column + 1) + " (" +
                                        std::string(entryNames[entry]) + ")",
                                record.fields[column]);
      }
    }
    if (flightColumn_ < record.fields.size() && !storeFlight(c, record.fields[flightColumn_]) &&
        !c.refused())
      c.refusal = input_->name() + ":" + std::to_string(record.lines[flightColumn_]) + ": column " +
                  std::to_string(flightColumn_ + 1) + " (flight): expected calculator or accurate, not " +
                  quotedForMessage(record.fields[flightColumn_]);
    overrides_.apply(c);
    bytesRead_.store(input_->consumed(), std::memory_order_relaxed);
    return c;
  }

 private:
  static void onField(void* text, std::size_t length, void* self) {
    auto& reader = *static_cast<CsvCaseReader*>(self);
    reader.fieldLine_ = reader.line_;
    if (++reader.current_.fieldCount > maxObjectMembers) return;
    std::string field = length > 0 ? std::string(static_cast<const char*>(text), length) : std::string();
    // The field ends on the line being read; it began as many lines before as it holds line feeds.
    const long feeds = static_cast<long>(std::count(field.begin(), field.end(), '\n'));
    reader.current_.lines.push_back(reader.line_ - feeds);
    reader.current_.fields.push_back(std::move(field));
  }

  static void onRecordEnd(int, void* self) {
    auto& reader = *static_cast<CsvCaseReader*>(self);
    if (!blank(reader.current_)) reader.ready_.push_back(std::move(reader.current_));
    reader.current_ = Record{};
    reader.recordEnded_ = true;
    reader.fieldLine_ = reader.line_ + 1;  // its line feed is being read
  }

  // libcsv's state inside a quoted field that no quote has closed yet.
  bool insideQuotes() {
    constexpr int fieldBegun = 2;
    return parser_.get()->quoted != 0 && parser_.get()->pstate == fieldBegun;
  }

  [[noreturn]] void refuseUnclosedQuote() {
    throw CaseInputError(input_->name() + ":" + std::to_string(fieldLine_) +
                         ": a quoted field whose closing quote never comes");
  }

  // The next record that is not blank; false at the end of the input.
  bool nextRecord(Record& record) {
    while (ready_.empty()) {
      if (finished_) return false;
      const std::string_view piece = input_->nextPiece();
      if (piece.empty()) {
        if (insideQuotes()) refuseUnclosedQuote();
        csv_fini(parser_.get(), onField, onRecordEnd, this);
        finished_ = true;
        continue;
      }
      if (csv_parse(parser_.get(), piece.data(), piece.size(), onField, onRecordEnd, this) != piece.size())
        throw CaseInputError(input_->name() + ":" + std::to_string(line_) + ": " +
                             csv_strerror(csv_error(parser_.get())));
      // A record ends at a line feed, so at the end of its last piece.
      recordBytes_ = recordEnded_ ? 0 : recordBytes_ + piece.size();
      recordEnded_ = false;
      if (recordBytes_ > maxLineBytes + 1) {  // as a line, its line feed aside
        if (insideQuotes()) refuseUnclosedQuote();
        throw CaseInputError(input_->name() + ":" + std::to_string(fieldLine_) + ": a record longer than " +
                             std::to_string(maxLineBytes) + " bytes, the most a case file's line may hold");
      }
      if (piece.back() == '\n' || piece.back() == '\r') ++line_;
    }
    record = std::move(ready_.front());
    ready_.pop_front();
    return true;
  }

  void findColumns(const Record& header) {
    columnCount_ = header.fields.size();
    entryColumns_.fill(columnCount_);
    flightColumn_ = columnCount_;
    auto names = std::make_shared<std::vector<std::string>>();
    for (std::size_t column = 0; column < columnCount_; ++column) {
      const std::string& name = header.fields[column];
      const std::optional<std::size_t> entry = entryIndex(name);
      if (name == flightFieldName) {
        if (flightColumn_ != columnCount_)
          throw CaseInputError(input_->name() + ": column " + quotedForMessage(name) + " appears twice");
        flightColumn_ = column;
      } else if (!entry) {
        carriedColumns_.push_back(column);
        names->push_back(name);
      } else if (entryColumns_[*entry] != columnCount_) {
        throw CaseInputError(input_->name() + ": column " + quotedForMessage(name) + " appears twice");
      } else {
        entryColumns_[*entry] = column;
      }
    }
    std::string missing;
    for (std::size_t entry = 0; entry < entryCount; ++entry) {
      if (entryColumns_[entry] != columnCount_ || overrides_.covers(entry)) continue;
      missing += missing.empty() ? "" : ", ";
      missing += entryNames[entry];
    }
    if (!missing.empty())
      throw CaseInputError(input_->name() + ": no column for " + missing +
                           " (the header row names the columns; --set gives an entry to every case)");
    carriedNames_ = std::move(names);
  }

  std::unique_ptr<ByteInput> input_;
  EntryOverrides overrides_;
  CsvParser parser_;
  Record current_;
  std::deque<Record> ready_;
  long line_ = 1;  // the line being fed to the parser
  long fieldLine_ = 1;           // where the field being read began
  std::size_t recordBytes_ = 0;  // of the record being read, fed so far
  bool recordEnded_ = false;     // in the piece just fed
  bool finished_ = false;
  long count_ = 0;
  std::size_t columnCount_ = 0;
  std::array<std::size_t, entryCount> entryColumns_{};  // columnCount_: none
  std::vector<std::size_t> carriedColumns_;
  std::size_t flightColumn_ = 0;  // columnCount_: none
};

}  // namespace

std::unique_ptr<CaseReader> openCsvCases(std::unique_ptr<ByteInput> input, const EntryOverrides& overrides,
                                         const std::vector<std::string>& outputNames) {
  return std::make_unique<CsvCaseReader>(std::move(input), overrides, outputNames);
}

}  // namespace fragtraj
