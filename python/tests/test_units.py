"""fragtraj.units: the exact definitions, and the texts the program's
--units us prints, so that the summary, the pictures and the QGIS layers say
one figure alike."""

import subprocess

import pytest

from fragtraj import units


def test_the_definitions_and_the_published_criterion():
    assert units.JOULES_PER_FOOT_POUND == pytest.approx(0.3048 * 0.45359237 * 9.80665, rel=1e-15)
    assert units.SQUARE_METRES_PER_SQUARE_FOOT == pytest.approx(0.3048 ** 2, rel=1e-15)
    # 58 ft·lbf and one fragment per 600 ft² are 78.6 J and one per 55.74 m².
    assert round(58 * units.JOULES_PER_FOOT_POUND, 1) == 78.6
    assert round(600 * units.SQUARE_METRES_PER_SQUARE_FOOT, 2) == 55.74
    assert units.energy(58 * units.JOULES_PER_FOOT_POUND, "us") == "58 ft·lbf"
    assert units.area(600 * units.SQUARE_METRES_PER_SQUARE_FOOT, "us") == "600 ft²"


@pytest.mark.parametrize("text, expected", [
    # A length whole when whole, else to a tenth; the thousands apart by U+202F.
    (units.length(50, "us"), "164.0 ft"), (units.length(50, "si"), "50 m"),
    (units.length(1364.3, "si"), "1\u202f364.3 m"), (units.length(0.3048 * 3, "us"), "3 ft"),
    (units.length(1e7, "us"), "32\u202f808\u202f399.0 ft"), (units.energy(79, "us"), "58.2674 ft·lbf"),
    (units.area(55.7, "us"), "599.55 ft²"), (units.mass(0.45359237, "us"), "1 lb"),
    (units.speed(0.3048 * 1000, "us"), "1000 ft/s"), (units.energy(79, "si"), "79 J"),
])
def test_texts(text, expected):
    assert text == expected


def test_the_program_says_the_same_figures(executable, tmp_path):
    (tmp_path / "f.json").write_text(
        '{"fragments_flown": 200, "fragments_real": 200, "seed": 1, "mass": {"fixed": 0.01},'
        ' "speed": {"fixed": 800}, "elevation": {"uniform": {"from": 5, "to": 60}},'
        ' "rings": {"width": 25, "to": 1000}, "hazard": {"energy_ftlbf": 58, "area_ft2": 600}}')
    said = subprocess.run([executable, "field", "f.json", "--units", "us", "--out", "o"],
                          cwd=tmp_path, capture_output=True, text=True, check=True).stderr
    assert f"(≥ {units.energy(58 * units.JOULES_PER_FOOT_POUND, 'us')}, one per " \
           f"{units.area(600 * units.SQUARE_METRES_PER_SQUARE_FOOT, 'us')})" in said
    with pytest.raises(ValueError, match="units must be 'si' or 'us'"):
        units.length(1, "imperial")
