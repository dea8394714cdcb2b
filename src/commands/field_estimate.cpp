// Sizes per row from the files themselves: a rings.csv row is about 55 bytes
// and a map cell about 500, each more by its criterion's name; an --impacts
// row about 200 bytes and an impact point about 290.
#include "commands/field_estimate.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "parallel/thread_count.h"

namespace fragtraj {
namespace {

// Large: ten minutes or a gigabyte.
constexpr double noteAfterSeconds = 600;
constexpr double noteAfterBytes = 1e9;
constexpr std::uint64_t leastTimed = 10'000;  // fewer fragments are flown without a trial

std::string durationText(double seconds) {
  const auto whole = static_cast<unsigned long long>(std::llround(seconds));
  char text[64];
  if (whole >= 365 * 86400)
    std::snprintf(text, sizeof text, "%llu years", whole / (365 * 86400));
  else if (whole >= 86400)
    std::snprintf(text, sizeof text, "%llu d %llu h", whole / 86400, whole / 3600 % 24);
  else if (whole >= 3600)
    std::snprintf(text, sizeof text, "%llu h %llu min", whole / 3600, whole / 60 % 60);
  else if (whole >= 60)
    std::snprintf(text, sizeof text, "%llu min %llu s", whole / 60, whole % 60);
  else
    std::snprintf(text, sizeof text, "%llu s", whole);
  return text;
}

std::string bytesText(double bytes) {
  const char* units[] = {"B", "kB", "MB", "GB", "TB", "PB"};
  std::size_t unit = 0;
  while (bytes >= 1000 && unit + 1 < std::size(units)) {
    bytes /= 1000;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, units[unit]);
  return text;
}

}  // namespace

double estimatedOutputBytes(const field::FieldDescription& description, std::uint64_t fragments,
                            const FieldOutputsAsked& outputs) {
  const double cells = static_cast<double>(description.rings.count) * description.sectors;
  double bytes = 0;
  for (const field::HazardCriterion& criterion : description.hazards) {
    const double name = static_cast<double>(criterion.name.size());
    // A shard's partial holds each cell's counts, about 10 bytes each.
    if (!outputs.pair) bytes += cells * 10;
    if (outputs.pair) bytes += cells * (55 + name);
    if (outputs.pair && description.site) bytes += cells * (500 + name);
  }
  const double flown = static_cast<double>(fragments);
  if (outputs.impacts) bytes += flown * 200;
  if (outputs.impactMap) bytes += flown * 290;
  return bytes;
}

std::optional<double> estimatedSeconds(const field::FieldDescription& description, field::IndexRange range,
                                       unsigned threads) {
  const std::uint64_t total = range.last - range.first;
  if (total < leastTimed) return std::nullopt;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  std::uint64_t done = 0;
  // The first slice gives every thread a chunk: a smaller one would time idle threads.
  std::uint64_t slice = field::chunkSize(description) * threadsFor(threads);
  double elapsed = 0;
  // Slices that double until a quarter of a second or a twentieth of the run is timed.
  while (elapsed < 0.25 && done < total / 20) {
    const std::uint64_t take = std::min(slice, total / 20 - done);
    field::FieldRunOptions options;
    options.threads = threads;
    field::simulateField(description, {range.first + done, range.first + done + take}, options);
    done += take;
    slice *= 2;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  }
  return elapsed / static_cast<double>(done) * static_cast<double>(total);
}

std::optional<std::string> largeRunNote(std::uint64_t fragments, unsigned threads, std::optional<double> seconds,
                                        double bytes) {
  const bool long_ = seconds && *seconds >= noteAfterSeconds;
  if (!long_ && bytes < noteAfterBytes) return std::nullopt;
  std::string note = std::to_string(fragments) + " fragments";
  if (seconds) note += ": about " + durationText(*seconds) + " on " + std::to_string(threadsFor(threads)) + " threads";
  note += (seconds ? ", and " : ": ") + std::string("about ") + bytesText(bytes) + " of outputs";
  return note;
}

}  // namespace fragtraj
