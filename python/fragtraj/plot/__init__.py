"""Pictures of trajectories, Mach numbers, range curves, envelopes, fields and range tables.

Each function returns a matplotlib ``Figure`` (a notebook shows it; restyle it
as you like). Axes are labelled in the entries' units; the key figures are
printed on the picture; colours are the Okabe-Ito set, safe for colour-blind
readers. Inputs are cases (mappings of entries) or what the commands and the
package's searches produce. One module draws each picture; they share the
style (``_style``), the numbers' texts (``_texts``) and the maps' look
(``_density``).
"""

from .._plot_data import PlotInputError
from ._envelope import G, envelope
from ._field_map import field_map
from ._hazard_density import hazard_density
from ._mach import mach
from ._range_curve import range_vs_angle
from ._range_table import range_table
from ._rings_map import rings_map
from ._style import COLOURS
from ._trajectory import trajectory

__all__ = ["PlotInputError", "envelope", "field_map", "hazard_density", "mach", "range_table",
           "range_vs_angle", "rings_map", "trajectory",
           "COLOURS", "G"]  # the colours the pictures use; the vacuum parabola's gravity, m/s²
