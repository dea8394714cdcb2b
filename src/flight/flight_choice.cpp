/*
 * Turns a flight choice into its text and back; parsing is exact and case-sensitive, with no
 * default.
 */
#include "flight/flight_choice.h"

namespace fragtraj {

std::string_view flightName(Flight flight) {
  return flight == Flight::accurate ? "accurate" : "calculator";
}

std::optional<Flight> parseFlight(std::string_view name) {
  if (name == "calculator") return Flight::calculator;
  if (name == "accurate") return Flight::accurate;
  return std::nullopt;
}

}  // namespace fragtraj
