// Which flight a case is flown by: the calculator's fixed steps over the
// horizontal distance, bit for bit, or the accurate flight over time. Every
// command, the field and the Python module choose by this one value.
#pragma once

#include <optional>
#include <string_view>

namespace fragtraj {

enum class Flight { calculator, accurate };

// "calculator" or "accurate", as options, records and descriptions spell it.
std::string_view flightName(Flight flight);

// The flight NAME spells, if any.
std::optional<Flight> parseFlight(std::string_view name);

}  // namespace fragtraj
