// Kind names and the help's lists of names.
#include "records/field_table.h"

namespace fragtraj {

// Turns a field kind into its fixed word, and joins field names into comma-separated text that
// breaks only between names.
std::string_view kindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::single: return "single";
    case FieldKind::double_: return "double";
    case FieldKind::flown: return "flown";
    case FieldKind::whole: return "whole";
    case FieldKind::text: return "text";
    case FieldKind::list: return "list";
    case FieldKind::object: return "object";
  }
  return "";
}

std::string wrappedNames(std::span<const std::string> names, std::size_t lead, std::size_t width) {
  std::string out;
  std::size_t column = lead;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string piece = names[i] + (i + 1 < names.size() ? "," : "");
    if (i > 0) {
      // The 1 is the space before the piece, which already carries its comma. From lead 10 at
      // width 20, "alpha," ends at column 16 and a last "beta" would reach 21, so it starts a new
      // line.
      if (column + 1 + piece.size() > width) {
        out += '\n';
        column = 0;
      } else {
        out += ' ';
        ++column;
      }
    }
    out += piece;
    column += piece.size();
  }
  return out;
}

}  // namespace fragtraj
