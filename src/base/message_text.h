// Texts from outside (file names, entries, keys) as a message, a page or a
// terminal may show them: no raw control byte ever reaches the reader.
#pragma once

#include <string>
#include <string_view>

namespace fragtraj {

// TEXT with every byte that is not printable ASCII (and the backslash)
// written as \xHH: safe on a terminal whatever the input held.
std::string printableText(std::string_view text);
// TEXT as a terminal may show it: UTF-8 characters kept, and every control
// character (C0, DEL, C1), backslash and byte that is no UTF-8 written as \xHH.
std::string terminalText(std::string_view text);
// The same in double quotes (a quote inside written as \x22).
std::string quotedForMessage(std::string_view text);

}  // namespace fragtraj
