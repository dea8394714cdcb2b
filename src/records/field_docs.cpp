// The groups are found by their names: a run of fields named as the whole
// part, in its order.
#include "records/field_docs.h"

#include <algorithm>

#include "records/case_fields.h"

namespace fragtraj {
namespace {

struct Group {
  std::vector<FieldSpec> specs;
  const char* words;
  const char* meaning;
};

const std::vector<Group>& groups() {
  static const std::vector<Group> all{
      {fieldSpecs(entryFields()), "the fourteen entries",
       "the case's entries as given (texts), named as on the command line"},
      {fieldSpecs(caseResultFields()), "the case result fields",
       "range ... faults (and report in JSON Lines) as fragtraj batch writes them"},
  };
  return all;
}

// How many of SPECS from AT are GROUP's fields in its order (its JSON-only
// ones may be left out); 0 when they are not.
std::size_t groupLength(std::span<const FieldSpec> specs, std::size_t at, const Group& group) {
  std::size_t length = 0;
  for (const FieldSpec& field : group.specs) {
    if (at + length < specs.size() && specs[at + length].name == field.name) {
      ++length;
    } else if (field.csv) {
      return 0;
    }
  }
  return length;
}

}  // namespace

std::vector<FieldDoc> documentedFields(std::span<const FieldSpec> specs) {
  std::vector<FieldDoc> docs;
  for (std::size_t at = 0; at < specs.size();) {
    const auto group = std::find_if(groups().begin(), groups().end(),
                                    [&](const Group& g) {
                                      // A part's own table is listed field by field.
                                      const std::size_t length = groupLength(specs, at, g);
                                      return length > 0 && length < specs.size();
                                    });
    if (group != groups().end()) {
      docs.push_back({group->words, "", group->meaning, true});
      at += groupLength(specs, at, *group);
      continue;
    }
    const FieldSpec& spec = specs[at++];
    std::string meaning(spec.meaning);
    if (!spec.csv) meaning += " (JSON Lines only)";
    docs.push_back({std::string(spec.name), std::string(kindName(spec.kind)), meaning, false});
  }
  return docs;
}

std::string markdownFieldTable(std::span<const FieldSpec> specs) {
  std::string out = "| field | kind | meaning |\n|---|---|---|\n";
  for (const FieldDoc& doc : documentedFields(specs)) {
    const std::string name = doc.group ? "*" + doc.name + "*" : "`" + doc.name + "`";
    out += "| " + name + " | " + doc.kind + " | " + doc.meaning + " |\n";
  }
  return out;
}

std::string helpFieldList(std::span<const FieldSpec> specs, std::size_t lead) {
  std::vector<FieldSpec> csv;
  for (const FieldSpec& spec : specs)
    if (spec.csv) csv.push_back(spec);
  std::vector<std::string> names;
  for (const FieldDoc& doc : documentedFields(csv)) names.push_back(doc.name);
  return wrappedNames(names, lead);
}

}  // namespace fragtraj
