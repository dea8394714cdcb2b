"""The calculator's run beside the accurate flight of the same entries: range,
time of flight and terminal speed over departure angle, speed and wind, for
10 g of steel from the standard site at step 1 m, and how far apart they lie.
Run with the fragtraj package importable: python3 two_flights.py"""

import numpy as np

import fragtraj

# (angle in degrees, speed in m/s, range wind in m/s, cross wind in m/s)
CASES = [(5, 800, 0, 0), (30, 800, 0, 0), (45, 800, 0, 0), (60, 800, 0, 0), (75, 800, 0, 0),
         (85, 800, 0, 0), (45, 150, 0, 0), (45, 1500, 0, 0), (45, 800, 10, 0), (45, 800, -10, 0),
         (80, 100, 10, 0), (80, 100, -10, 0), (45, 800, 0, 10)]


def main():
    angle, speed, range_wind, cross_wind = (np.array(column, dtype=float) for column in zip(*CASES))
    cases = {**fragtraj.example_case(), "angle": angle, "speed": speed,
             "range_wind": range_wind, "cross_wind": cross_wind}
    calculator = fragtraj.batch(cases)
    accurate = fragtraj.batch(cases, flight="accurate")

    def apart(name, i):
        a, c = float(accurate[name][i]), float(calculator[name][i])
        return f"{100 * (c - a) / a:+7.2f} %" if a else "      —"

    print("angle  speed  wind      range m (calc/accurate)     time s (calc/accurate)   "
          "speed m/s (calc/accurate)")
    for i, (a, v, w, x) in enumerate(CASES):
        wind = f"{w:+g}" if w else (f"x{x:+g}" if x else "0")
        print(f"{a:5g}  {v:5g}  {wind:>4}  "
              f"{calculator['range'][i]:8.2f} {accurate['range'][i]:8.2f} {apart('range', i)}  "
              f"{calculator['time_of_flight'][i]:6.2f} {accurate['time_of_flight'][i]:6.2f} "
              f"{apart('time_of_flight', i)}  "
              f"{calculator['terminal_speed'][i]:4.0f} {accurate['terminal_speed'][i]:6.1f}")


if __name__ == "__main__":
    main()
