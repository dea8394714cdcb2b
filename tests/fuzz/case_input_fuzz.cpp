// Feeds arbitrary bytes to the case reader as a case file (CSV or JSON Lines,
// by its first byte) and holds every case it gives to the form's checker: a
// case that is not refused has exactly the singles the checker gives for its
// texts, and a refusal line is printable. No display code here.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cases/case_reader.h"
#include "commands/record_writer.h"
#include "base/entry_check.h"
#include "memory_file.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "case_input_fuzz: %s: %s\n", what, detail.c_str());
  std::abort();
}

void checkCase(const fragtraj::Case& c) {
  for (const char byte : c.refusal) {
    if (static_cast<unsigned char>(byte) < 0x20 || static_cast<unsigned char>(byte) > 0x7E)
      fail("control byte in a refusal", fragtraj::printableText(c.refusal));
  }
  if (c.refused()) return;
  for (std::size_t entry = 0; entry < fragtraj::entryCount; ++entry) {
    const fragtraj::EntryCheck check = fragtraj::checkEntry(c.texts[entry]);
    if (!check.accepted) fail("a refused text in a case that runs", c.texts[entry]);
    if (std::bit_cast<std::uint32_t>(check.value) != std::bit_cast<std::uint32_t>(c.values[entry]))
      fail("a value the form would not store", c.texts[entry]);
  }
  if (c.carriedNames && c.carriedNames->size() != c.carried.size())
    fail("carried names and values apart", std::to_string(c.carried.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const MemoryFile file(data, size);
  if (!file.ok()) return 0;
  fragtraj::CaseSource source;
  source.path = file.path();
  try {
    const auto reader = fragtraj::openCases(source);
    const fragtraj::RecordWriter writer(fragtraj::RecordFormat::jsonl, reader->carriedNames());
    std::string out;
    while (auto c = reader->next()) {
      checkCase(*c);
      out.clear();
      writer.append(out, *c, nullptr);  // any carried text must write
    }
  } catch (const fragtraj::CaseInputError&) {
    // a usage error: no header, a missing column
  }
  return 0;
}
