"""Shared helpers of the package's tests: the real executable and a table of
cases that covers the ways a run can go, and a small field flown by it."""

import json
import os
import subprocess

import pytest

import fragtraj

STANDARD = "0 0 45 800 15 21 760 .5 1 .01 7800 0 0 1".split()


def case(**changes):
    """The standard case as texts, with CHANGES."""
    values = dict(zip(fragtraj.ENTRY_NAMES, STANDARD))
    values.update(changes)
    return values


# name -> (case, where the fault boxes come: after entry 11 or 14)
CASES = {
    "standard": (case(), None),
    "winds and a raised launch": (case(range_wind="5", cross_wind="-3", launch_y="12.5"), None),
    "based and quoted texts": (case(speed="&H320", angle='"30"', step="&O12"), None),
    "flat fire": (case(angle="0"), None),
    "vacuum": (case(form_coefficient="0", speed="100"), None),
    "negative mass (124)": (case(mass="-.01"), 11),
    "air speed of zero (143)": (case(launch_x="20", angle="0", speed="800.1",
                                     range_wind="800.1"), 14),
    "air below absolute zero (194)": (case(air_temperature="-300", step="100"), 14),
    "above the atmosphere (197)": (dict(zip(fragtraj.ENTRY_NAMES,
                                            "0 0 89 3000 15 21 760 0 1 1000 7800 0 0 10".split())),
                                   14),
    "straight up: not a number": (case(angle="90"), None),
    "no speed": (case(speed="0"), None),
    "every entry empty": (dict.fromkeys(fragtraj.ENTRY_NAMES, ""), None),
    "a step of 0": (case(step="0"), None),
    "a negative step": (case(step="-1"), None),
    "a step too small to move x": (case(launch_x="5", step="1E-7"), None),
}


# A small fragment field: 401 fragments, flown in a second or two.
FIELD_DESCRIPTION = {
    "entries": {"launch_y": "1", "step": "5"},
    "mass": {"mott": {"mu": 0.002, "from": 0.0005}},
    "speed": {"normal": {"mean": 1000, "sd": 80}},
    "elevation": {"isotropic": {"from": -5, "to": 60}},
    "form_coefficient": {"uniform": {"from": 1, "to": 1.4}},
    "wind": {"speed": 4, "direction": 300},
    "fragments_real": 3000, "fragments_flown": 401, "seed": 3,
    "rings": {"width": 10, "to": 1500}, "sectors": 4,
}


@pytest.fixture(scope="session")
def executable():
    path = os.environ.get("FRAGTRAJ_EXECUTABLE")
    if not path or not os.access(path, os.X_OK):
        pytest.skip("FRAGTRAJ_EXECUTABLE does not name the fragtraj executable")
    return path


def without_display():
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    return env


def pipe_run(executable, keys):
    """The pipe display's output for KEYS."""
    result = subprocess.run([executable], input=keys.encode(), capture_output=True,
                            timeout=600, env=without_display(), check=True)
    return result.stdout.decode()


@pytest.fixture(scope="module")
def field_outputs(executable, tmp_path_factory):
    """A small field of eight sectors with an HFD and its interval, flown by the program."""
    folder = tmp_path_factory.mktemp("field")
    description = {"entries": {"launch_y": "1", "step": "5"},
            "mass": {"mott": {"mu": 0.002, "from": 0.001}},
            "speed": {"normal": {"mean": 1100, "sd": 100}},
            "elevation": {"zones": [[-10, 0, 10], [0, 10, 30], [10, 40, 50], [40, 80, 10]]},
            "azimuth": {"uniform": {"from": 0, "to": 360}},
            "form_coefficient": {"fixed": 1.2},
            "fragments_real": 6000, "fragments_flown": 2000, "seed": 3,
            "rings": {"width": 10, "to": 2000}, "sectors": 8}
    (folder / "field.json").write_text(json.dumps(description))
    subprocess.run([executable, "field", str(folder / "field.json"), "--out", str(folder),
                    "--quiet"], check=True)
    return folder
