// ICU knows the Unicode character classes, case folding and NFC; these
// tables change with each Unicode version and are not ours to keep.
#include "field/description_names.h"

#include <cstdio>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "base/message_text.h"
#include "field/field_description.h"

namespace fragtraj::field {
namespace {

bool isPrintable(UChar32 c) {
  switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:  // bidirectional overrides and invisible joiners would hide what a name says
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return false;
    default:
      return true;
  }
}

}  // namespace

void checkName(std::string_view name, const std::string& path) {
  if (name.empty()) throw FieldDescriptionError(path, "must not be empty");
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
  const auto length = static_cast<std::int32_t>(name.size());
  std::size_t characters = 0;
  for (std::int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) throw FieldDescriptionError(path, "is no valid UTF-8");
    if (c == ';') throw FieldDescriptionError(path, "must not hold \";\" (it parts the names in a list)");
    if (!isPrintable(c))
      throw FieldDescriptionError(path, "holds a character that is not printable (U+" + [c] {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(c));
        return std::string(hex);
      }() + ")");
    if (++characters > maxNameCharacters)
      throw FieldDescriptionError(path, "longer than " + std::to_string(maxNameCharacters) + " characters");
  }
}

std::string nameKey(std::string_view name) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<std::int32_t>(name.size())));
  // Folding may undo a composition (and NFC may make a foldable one): NFC, fold, NFC.
  if (U_SUCCESS(status)) text = nfc->normalize(text, status);
  text.foldCase();
  if (U_SUCCESS(status)) text = nfc->normalize(text, status);
  std::string key;
  text.toUTF8String(key);
  return key;
}

void NameList::add(std::string_view name, const std::string& path) {
  checkName(name, path);
  std::string key = nameKey(name);
  for (const auto& [other, otherPath] : seen_)
    if (other == key)
      throw FieldDescriptionError(path, quotedForMessage(name) + " is " + otherPath + " again (names of " + what_ +
                                            " must differ in more than case or Unicode composition)");
  seen_.emplace_back(std::move(key), path);
}

}  // namespace fragtraj::field
