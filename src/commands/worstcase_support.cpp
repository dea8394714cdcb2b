// Grid cases and ordered side files.
#include "commands/worstcase_support.h"

#include <cerrno>

namespace fragtraj {

// Supplies the numbered grid cases, the completion of flights found by a search, and side files in
// record order. GridCaseReader numbers what it gives from 1 without gaps, the kind of numbering
// OrderedFile relies on: it holds rows back until their number is next.
void setEntry(Case& c, std::size_t entry, float value) {
  c.values[entry] = value;
  c.texts[entry] = entryText(value);
}

void completeFlown(FlownCase& flown, const EntryValues& entries, const Case& c,
                   const RunChecking& checking, std::string& messages) {
  if (flown.accurate) completeFlight(*flown.accurate, c, checking, messages);
  else completeRun(flown.run, entries, c, checking, messages);
}

GridCaseReader::GridCaseReader(std::unique_ptr<CaseReader> inner, std::vector<GridAxis> axes)
    : inner_(std::move(inner)), axes_(std::move(axes)), points_(gridPointCount(axes_)) {
  carriedNames_ = std::make_shared<const std::vector<std::string>>(inner_->carriedNames());
  totalBytes_ = inner_->totalBytes();
}

std::optional<Case> GridCaseReader::next() {
  if (!current_ || nextPoint_ == points_) {
    current_ = inner_->next();
    nextPoint_ = 0;
    bytesRead_.store(inner_->bytesRead(), std::memory_order_relaxed);
    if (!current_) return std::nullopt;
    if (current_->refused()) {
      // Moved out and cleared, so that the next call reads a new case instead of expanding this
      // one.
      Case refused = std::move(*current_);
      current_.reset();
      refused.number = ++records_;
      return refused;
    }
  }
  Case point = *current_;
  point.number = ++records_;
  const EntryValues values = gridPoint(current_->values, axes_, nextPoint_++);
  // Only the grid's entries are rewritten; the others keep their texts as typed.
  for (const GridAxis& axis : axes_) setEntry(point, axis.entry, values[axis.entry]);
  return point;
}

OrderedFile::OrderedFile(const std::string& path, std::string_view header)
    : file_(path, LinkAtTarget::followedToStream), sink_(file_.descriptor(), file_.name()) {
  sink_.write(header);
}

void OrderedFile::put(long record, std::string rows) {
  const std::lock_guard lock(mutex_);
  waiting_.emplace(record, std::move(rows));
  // Writes the unbroken run that starts at next_. If 2 and 3 arrive first they wait, and 1 then
  // releases the three together.
  for (auto first = waiting_.begin(); first != waiting_.end() && first->first == next_;
       first = waiting_.begin()) {
    sink_.write(first->second);
    waiting_.erase(first);
    ++next_;
  }
}

void OrderedFile::finish() {
  const std::lock_guard lock(mutex_);
  for (const auto& [record, rows] : waiting_) sink_.write(rows);  // only after a failed run
  waiting_.clear();
  // A closed output is reported as a write error naming this file. The commit is then not reached.
  try {
    sink_.flush();
  } catch (const OutputClosed&) {
    throw OutputError(systemFailure("write", file_.name(), EPIPE));
  }
  file_.commit();
}

}  // namespace fragtraj
