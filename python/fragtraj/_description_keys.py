"""The keys of a field description in words, with their units: the one table
the report's assumptions are written from and the guide's description table
is checked against. The shared entries' words and units are the program's own
entry table (``fragtraj.record_fields``); they are not repeated here."""

# key path -> (words, unit); "" where the value has no unit.
KEYS = {
    "title": ("title of the study", ""),
    "note": ("note", ""),
    "flight": ("how every fragment is flown (accurate, or the calculator's run)", ""),
    "rtol": ("relative tolerance the accurate flight is solved to", ""),
    "site.latitude": ("latitude of the source (WGS 84)", "degrees"),
    "site.longitude": ("longitude of the source (WGS 84)", "degrees"),
    "site.north": ("north the bearings are reckoned from (true or grid)", ""),
    "site.grid": ("projected CRS whose grid north the bearings follow", ""),
    "mass": ("fragment mass", "kg"),
    "speed": ("initial speed", "m/s"),
    "elevation": ("elevation of the line of fire above the horizon", "degrees"),
    "azimuth": ("bearing of the line of fire, clockwise from north", "degrees"),
    "form_coefficient": ("form coefficient", ""),
    "wind.speed": ("wind speed", "m/s"),
    "wind.direction": ("direction the wind comes from, clockwise from north", "degrees"),
    "fragments_real": ("fragments the real source throws", ""),
    "fragments_flown": ("fragments flown (simulated)", ""),
    "fragments": ("measured fragments, each flown as recovered", ""),
    "zones.name": ("zone", ""),
    "zones.elevation": ("elevation band of the zone (from, to)", "degrees"),
    "zones.azimuth": ("azimuth sector of the zone (from, to)", "degrees"),
    "zones.fragments_real": ("fragments the real source throws into the zone", ""),
    "zones.fragments_flown": ("fragments flown in the zone", ""),
    "zones.mass": ("fragment mass in the zone", "kg"),
    "zones.speed": ("initial speed in the zone", "m/s"),
    "zones.form_coefficient": ("form coefficient in the zone", ""),
    "zones.drag": ("drag table of the zone (mach, factor)", ""),
    "seed": ("seed of the random draws", ""),
    "rings.width": ("ring width", "m"),
    "rings.to": ("outer radius of the last ring", "m"),
    "sectors": ("equal sectors, the first starting at north", ""),
    "range_bin": ("bin width of the distance percentiles", "m"),
    "hazard.energy": ("impact energy that makes a fragment hazardous", "J"),
    "hazard.area": ("area that may hold one hazardous fragment", "m²"),
    "hazard.energy_ftlbf": ("impact energy that makes a fragment hazardous", "ft·lbf"),
    "hazard.area_ft2": ("area that may hold one hazardous fragment", "ft²"),
    "hazards.name": ("criterion", ""),
    "hazards.energy": ("impact energy that makes a fragment hazardous", "J"),
    "hazards.area": ("area that may hold one hazardous fragment", "m²"),
    "hazards.energy_ftlbf": ("impact energy that makes a fragment hazardous", "ft·lbf"),
    "hazards.area_ft2": ("area that may hold one hazardous fragment", "ft²"),
    "drag.mach": ("Mach numbers of the drag table", ""),
    "drag.factor": ("drag factors at those Mach numbers", ""),
    "exposures.name": ("exposed place", ""),
    "exposures.east": ("its distance east of the source", "m"),
    "exposures.north": ("its distance north of the source", "m"),
    "exposures.latitude": ("its latitude (WGS 84)", "degrees"),
    "exposures.longitude": ("its longitude (WGS 84)", "degrees"),
    "exposures.area": ("area one person there presents", "m²"),
    "exposures.people": ("people standing there", ""),
}

# The keys whose value is a distribution: one key naming its kind.
DISTRIBUTED = {"mass", "speed", "elevation", "azimuth", "form_coefficient",
               "zones.mass", "zones.speed", "zones.form_coefficient"}

# The keys a description may leave out for a default of the program's.
# The keys that give the same value in US customary units: either is the value given.
SAME_AS = {"hazard.energy_ftlbf": "hazard.energy", "hazard.area_ft2": "hazard.area"}

DEFAULTED = {"flight", "rtol", "azimuth", "form_coefficient", "wind.speed", "sectors", "range_bin",
             "hazard.energy", "hazard.area"}

# The entries the distributions and the wind set for each fragment: never shared.
PER_FRAGMENT_ENTRIES = {"angle", "speed", "mass", "form_coefficient", "range_wind", "cross_wind"}

# A distribution's kind -> its words, and its parameters -> their words; the
# parameters carry the quantity's unit, a table's bins and counts by position.
DISTRIBUTIONS = {
    "fixed": ("fixed at", {}),
    "normal": ("normal", {"mean": "mean", "sd": "standard deviation"}),
    "uniform": ("uniform", {"from": "from", "to": "to"}),
    "isotropic": ("isotropic (uniform over the solid angle)", {"from": "from", "to": "to"}),
    "mott": ("Mott's law", {"mu": "μ", "from": "at least"}),
    "lognormal": ("lognormal", {"median": "median", "sigma": "σ of the logarithm"}),
    "table": ("table of bins (from, to: count)", {}),
    "zones": ("zones (from, to: count), isotropic inside each", {}),
    "gurney": ("Gurney's formula", {"charge_to_metal": "charge-to-metal ratio C/M",
                                     "constant": "Gurney constant √(2E)", "shape": "shape",
                                     "sd": "standard deviation"}),
}

# Parameters that are ratios, not the quantity itself.
UNITLESS_PARAMETERS = {"sigma", "charge_to_metal", "shape"}
