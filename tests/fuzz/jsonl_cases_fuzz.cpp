// Feeds arbitrary bytes to the JSON Lines reader alone, whatever the first
// byte: it never crashes or grows past its limits, every refusal is one
// printable line, and a case that is not refused carries no field named as
// an output field and as many carried values as names.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cases/case_reader.h"
#include "memory_file.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "jsonl_cases_fuzz: %s: %s\n", what, fragtraj::printableText(detail).c_str());
  std::abort();
}

void checkCase(const fragtraj::Case& c, const std::vector<std::string>& outputNames) {
  for (const char byte : c.refusal) {
    if (static_cast<unsigned char>(byte) < 0x20 || static_cast<unsigned char>(byte) > 0x7E)
      fail("a refusal that is not one printable line", c.refusal);
  }
  if (c.refused()) return;
  if (!c.carriedNames || c.carriedNames->size() != c.carried.size())
    fail("carried names and values apart", std::to_string(c.carried.size()));
  for (const std::string& name : *c.carriedNames) {
    if (std::find(outputNames.begin(), outputNames.end(), name) != outputNames.end())
      fail("a carried field named as an output field", name);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const MemoryFile file(data, size);
  if (!file.ok()) return 0;
  fragtraj::CaseSource source;
  source.path = file.path();
  source.format = fragtraj::InputFormat::jsonl;
  source.outputNames = {"range", "status", "faults"};
  try {
    const auto reader = fragtraj::openCases(source);
    while (auto c = reader->next()) checkCase(*c, source.outputNames);
  } catch (const fragtraj::CaseInputError& error) {
    checkCase(fragtraj::Case{.refusal = error.what()}, source.outputNames);
  }
  return 0;
}
