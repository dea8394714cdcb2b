// The README's field tables are the record tables themselves: each block
// after its marker is what markdownFieldTable makes of the table.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "field/field_summary.h"
#include "field/impacts_file.h"
#include "records/field_docs.h"
#include "records/step_fields.h"
#include "records/worstcase_fields.h"

namespace fragtraj {
namespace {

std::string readme() {
  std::ifstream in(FRAGTRAJ_README);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<FieldSpec> summarySpecs() {
  std::vector<FieldSpec> specs;
  for (const field::SummaryMember& member : field::summaryMembers()) specs.push_back(member.spec);
  return specs;
}

TEST(RecordDocs, EveryTableIsInTheReadmeAsItIs) {
  const struct {
    const char* marker;
    std::vector<FieldSpec> specs;
  } tables[] = {
      {"case result", fieldSpecs(caseResultFields())},
      {"table step row", fieldSpecs(stepRowFields())},
      {"maxrange record", fieldSpecs(maxRangeRecordFields())},
      {"curve row", fieldSpecs(curveRowFields())},
      {"envelope row", fieldSpecs(envelopeRowFields())},
      {"grid row", fieldSpecs(gridRowFields())},
      {"solve record", fieldSpecs(solveRecordFields())},
      {"impact row", fieldSpecs(field::impactRowFields())},
      {"ring row", fieldSpecs(field::ringRowFields())},
      {"summary member", summarySpecs()},
  };
  const std::string text = readme();
  ASSERT_FALSE(text.empty()) << FRAGTRAJ_README;
  for (const auto& table : tables) {
    const std::string block = std::string("<!-- fields: ") + table.marker + " -->\n" +
                              markdownFieldTable(table.specs);
    EXPECT_NE(text.find(block), std::string::npos) << "the README should hold:\n" << block;
  }
}

}  // namespace
}  // namespace fragtraj
