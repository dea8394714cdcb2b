// The guide's field tables are the record tables themselves: each block
// after its marker is what markdownFieldTable makes of the table.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "field/field_summary.h"
#include "field/impacts_file.h"
#include "cases/field_docs.h"
#include "cases/step_fields.h"
#include "worstcase/worstcase_fields.h"

namespace fragtraj {
namespace {

// A page that cannot be opened gives an empty string here, not an error, so the caller has to
// check for empty text.
std::string recordsPage() {
  std::ifstream in(FRAGTRAJ_RECORD_DOCS);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Takes the FieldInfo out of each summary member and keeps the order, so these two tables fit the
// same list as those that go through fieldInfos.
std::vector<FieldInfo> infosOf(const std::vector<field::SummaryMember>& members) {
  std::vector<FieldInfo> infos;
  for (const field::SummaryMember& member : members) infos.push_back(member.info);
  return infos;
}

TEST(RecordDocs, EveryTableIsInTheGuideAsItIs) {
  const struct {
    const char* marker;
    std::vector<FieldInfo> infos;
  } tables[] = {
      {"case result", fieldInfos(caseResultFields())},
      {"table step row", fieldInfos(stepRowFields())},
      {"maxrange record", fieldInfos(maxRangeRecordFields())},
      {"curve row", fieldInfos(curveRowFields())},
      {"envelope row", fieldInfos(envelopeRowFields())},
      {"grid row", fieldInfos(gridRowFields())},
      {"solve record", fieldInfos(solveRecordFields())},
      {"impact row", fieldInfos(field::impactRowFields())},
      {"ring row", fieldInfos(field::ringRowFields())},
      {"summary member", infosOf(field::summaryMembers())},
      {"summary criterion", infosOf(field::criterionMembers())},
  };
  const std::string text = recordsPage();
  ASSERT_FALSE(text.empty()) << FRAGTRAJ_RECORD_DOCS;
  for (const auto& table : tables) {
    // The match is exact: the marker line, one line break, then the generated table. A changed
    // space or a line put between them fails. EXPECT lets one run report every table that differs,
    // each with its expected text.
    const std::string block = std::string("<!-- fields: ") + table.marker + " -->\n" +
                              markdownFieldTable(table.infos);
    EXPECT_NE(text.find(block), std::string::npos) << "the guide should hold:\n" << block;
  }
}

}  // namespace
}  // namespace fragtraj
