// What maxrange and solve share beyond the batch front: cases expanded over an
// entry grid, and files beside the main output written in record order from
// any thread.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "cases/case_reader.h"
#include "commands/record_writer.h"
#include "commands/output_sink.h"
#include "records/output_file.h"
#include "commands/run_checks.h"
#include "worstcase/case_flight.h"
#include "worstcase/entry_grid.h"

namespace fragtraj {

// The case with entry ENTRY set to VALUE; its text becomes one the form's
// checker reads back to VALUE (entryText), so the record shows what ran and
// batch can run it again.
void setEntry(Case& c, std::size_t entry, float value);

// The search settings' flight for case C: its own flight column, else the
// command's, with the command's accurate options and fault policy.
template <typename Settings>
void chooseFlight(Settings& settings, const Case& c, const RunChecking& checking) {
  settings.flight = flightOf(c, checking);
  settings.accurate = checking.accurate;
  settings.drag = checking.drag.get();
  settings.policy = checking.policy;
}

// FLOWN is the flight of ENTRIES (C's values with one set by a search): its
// warnings added to MESSAGES and, for the calculator's run, its check
// against its own equations.
void completeFlown(FlownCase& flown, const EntryValues& entries, const Case& c,
                   const RunChecking& checking, std::string& messages);

// Every case of INNER once per point of the grid AXES (first axis slowest);
// a refused case once, as it is. Each case it gives is numbered 1, 2, ... in
// the order given: the number of its record in the output.
class GridCaseReader final : public CaseReader {
 public:
  GridCaseReader(std::unique_ptr<CaseReader> inner, std::vector<GridAxis> axes);
  std::optional<Case> next() override;

 private:
  std::unique_ptr<CaseReader> inner_;
  std::vector<GridAxis> axes_;
  std::size_t points_;
  std::optional<Case> current_;  // the case whose grid points are being given
  std::size_t nextPoint_ = 0;
  long records_ = 0;
};

// A file written beside the main output: each record's rows handed in from
// any thread, written in record order (1, 2, ...), so its bytes do not
// depend on the threads. Every record number must be handed in once.
class OrderedFile {
 public:
  // Starts the file that will replace PATH and writes HEADER; throws
  // OutputError naming it when it cannot.
  OrderedFile(const std::string& path, std::string_view header);
  void put(long record, std::string rows);
  // Writes out what is left, and the file replaces PATH; throws OutputError.
  // Unfinished, PATH is left as it was.
  void finish();

 private:
  OutputFile file_;
  OutputSink sink_;
  std::mutex mutex_;
  std::map<long, std::string> waiting_;
  long next_ = 1;
};

}  // namespace fragtraj
