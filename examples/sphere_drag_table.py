"""A sphere's drag coefficient against Mach number by the modified Newtonian
theory (L. Lees, "Hypersonic flow", 1955), and the drag table it makes for
`--drag`: CD(M) = Cp,stag(M) / 2, the stagnation point's pressure coefficient
from isentropic compression below Mach 1 and from the Rayleigh pitot formula
(behind a normal shock) from Mach 1 on, in air of heat ratio 1.4. The factor
is CD(M) / CD(0) = CD(M) / 0.5: 1 at low speed, where the form coefficient
holds. Run as it stands it writes the table as `examples/sphere_drag.csv` does:

    python3 sphere_drag_table.py > sphere_drag.csv
"""

import sys

GAMMA = 1.4  # the heat ratio of air
MACH = [0, 0.2, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.1, 1.2, 1.3, 1.4, 1.6, 1.8, 2.0, 2.3,
        2.6, 3.0, 3.5, 4.0, 5.0, 6.0, 8.0, 10.0]


def stagnation_pressure_ratio(mach):
    """p0 / p: the pressure at the stagnation point over the free stream's."""
    g = GAMMA
    if mach < 1:  # isentropic compression all the way
        return (1 + (g - 1) / 2 * mach**2) ** (g / (g - 1))
    # Rayleigh's pitot formula: through the normal shock, then isentropic behind it.
    return (((g + 1) ** 2 * mach**2 / (4 * g * mach**2 - 2 * (g - 1))) ** (g / (g - 1))
            * (1 - g + 2 * g * mach**2) / (g + 1))


def drag_coefficient(mach):
    """CD of a sphere: half the stagnation pressure coefficient; 0.5 as M -> 0."""
    if mach == 0:
        return 0.5  # the incompressible limit, Cp,stag = 1
    cp_stagnation = 2 / (GAMMA * mach**2) * (stagnation_pressure_ratio(mach) - 1)
    return cp_stagnation / 2


def main():
    out = sys.stdout
    out.write("mach,cd,factor\n")
    low_speed = drag_coefficient(0)
    for mach in MACH:
        cd = drag_coefficient(mach)
        out.write(f"{mach:g},{cd:.4f},{cd / low_speed:.4f}\n")


if __name__ == "__main__":
    main()
