// The groups are found by their names: a run of fields named as the whole
// part, in its order.
#include "cases/field_docs.h"

#include <algorithm>

#include "cases/case_fields.h"

namespace fragtraj {
namespace {

struct Group {
  std::vector<FieldInfo> infos;
  const char* words;
  const char* meaning;
};

const std::vector<Group>& groups() {
  static const std::vector<Group> all{
      {fieldInfos(entryFields()), "the fourteen entries",
       "the case's entries as given (texts), named as on the command line"},
      {fieldInfos(caseResultFields()), "the case result fields",
       "range ... faults (and report in JSON Lines) as fragtraj batch writes them"},
  };
  return all;
}

// How many of INFOS from AT are GROUP's fields in its order (its JSON-only
// ones may be left out); 0 when they are not.
std::size_t groupLength(std::span<const FieldInfo> infos, std::size_t at, const Group& group) {
  std::size_t length = 0;
  for (const FieldInfo& field : group.infos) {
    if (at + length < infos.size() && infos[at + length].name == field.name) {
      ++length;
    } else if (field.csv) {
      return 0;
    }
  }
  return length;
}

}  // namespace

std::vector<FieldDoc> documentedFields(std::span<const FieldInfo> infos) {
  std::vector<FieldDoc> docs;
  for (std::size_t at = 0; at < infos.size();) {
    const auto group = std::find_if(groups().begin(), groups().end(),
                                    [&](const Group& g) {
                                      // A part's own table is listed field by field.
                                      const std::size_t length = groupLength(infos, at, g);
                                      return length > 0 && length < infos.size();
                                    });
    if (group != groups().end()) {
      docs.push_back({group->words, "", group->meaning, true});
      at += groupLength(infos, at, *group);
      continue;
    }
    const FieldInfo& info = infos[at++];
    std::string meaning(info.meaning);
    if (!info.csv) meaning += " (JSON Lines only)";
    docs.push_back({std::string(info.name), std::string(kindName(info.kind)), meaning, false});
  }
  return docs;
}

std::string markdownFieldTable(std::span<const FieldInfo> infos) {
  std::string out = "| field | kind | meaning |\n|---|---|---|\n";
  for (const FieldDoc& doc : documentedFields(infos)) {
    const std::string name = doc.group ? "*" + doc.name + "*" : "`" + doc.name + "`";
    out += "| " + name + " | " + doc.kind + " | " + doc.meaning + " |\n";
  }
  return out;
}

std::string helpFieldList(std::span<const FieldInfo> infos, std::size_t lead) {
  std::vector<FieldInfo> csv;
  for (const FieldInfo& info : infos)
    if (info.csv) csv.push_back(info);
  std::vector<std::string> names;
  for (const FieldDoc& doc : documentedFields(csv)) names.push_back(doc.name);
  return wrappedNames(names, lead);
}

}  // namespace fragtraj
