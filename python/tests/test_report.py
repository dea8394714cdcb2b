"""fragtraj report: every number of the HTML report, read back, is the
summary's or the rings' own; the page opens in headless Chromium without a
request leaving it; the PDF is A4 pages whose text holds the HFD; a folder, a
name or a file it cannot use is one line and status 2, and nothing written."""

import html.parser
import json
import os
import re
import shlex
import shutil
import subprocess

import pytest
from matplotlib.text import Text

from conftest import FIELD_DESCRIPTION
from fragtraj import _description_keys

TITLE = "Test range <bay 4> & $2 a $day"  # markup and mathtext are text here
CRITERIA = [{"name": "personnel", "energy": 79, "area": 55.7},
            {"name": "public", "energy": 20, "area": 18.6}]
# Near the source, further out, and beyond any rings.
PLACES = [{"name": "gate", "east": 20, "north": 15, "people": 3},
          {"name": "road", "east": -200, "north": 40},
          {"name": "town", "east": 0, "north": 100000}]


def _fly(executable, folder, description):
    """(folder, summary, rings rows) of a field of DESCRIPTION flown into FOLDER."""
    path = folder / "field.json"
    path.write_text(json.dumps(description))
    subprocess.run([executable, "field", str(path), "--quiet", "--out", str(folder)], check=True)
    summary = json.loads((folder / "summary.json").read_text())
    lines = (folder / "rings.csv").read_text().splitlines()
    names = lines[0].split(",")
    return folder, summary, [dict(zip(names, line.split(","))) for line in lines[1:]]


@pytest.fixture(scope="module")
def one_field(executable, tmp_path_factory):
    """A small field's output folder, its one criterion the default."""
    return _fly(executable, tmp_path_factory.mktemp("field"), {**FIELD_DESCRIPTION, "title": TITLE})


# The description's fragments by two zones of their own counts and weights.
ZONES = [{"name": "side", "elevation": [-5, 20], "fragments_real": 2500},
         {"name": "nose", "elevation": [20, 60], "fragments_real": 500, "fragments_flown": 150}]


@pytest.fixture(scope="module", params=["one criterion", "two criteria", "at a site", "in zones"])
def field(request, executable, one_field, tmp_path_factory):
    if request.param == "one criterion":
        return one_field
    if request.param == "in zones":
        zoned = {key: value for key, value in FIELD_DESCRIPTION.items()
                 if key not in ("elevation", "fragments_real")}
        return _fly(executable, tmp_path_factory.mktemp("field"), {**zoned, "title": TITLE, "zones": ZONES})
    more = {"hazards": CRITERIA, "exposures": PLACES} if request.param == "two criteria" else \
        {"site": {"latitude": 52.5, "longitude": 13.25}, "exposures": PLACES}
    return _fly(executable, tmp_path_factory.mktemp("field"),
                {**FIELD_DESCRIPTION, "title": TITLE, **more})


def report(executable, *arguments):
    return subprocess.run([executable, "report", *map(str, arguments)], capture_output=True,
                          text=True, timeout=120)


@pytest.fixture(scope="module")
def html_report(executable, field, tmp_path_factory):
    path = tmp_path_factory.mktemp("report") / "report.html"
    done = report(executable, field[0], "-o", path)
    assert done.returncode == 0, done.stderr
    return path


class _Page(html.parser.HTMLParser):
    """The <data> figures of a page, and whatever in it could fetch a resource."""

    def __init__(self, text):
        super().__init__()
        self.figures, self.fetching, self.policy, self.headings = [], [], None, []
        self._open = None
        self.feed(text)

    def handle_starttag(self, tag, attributes):
        attributes = dict(attributes)
        if tag == "data":
            self._open = [attributes["data-key"], attributes["value"], "",
                          float(attributes.get("data-si-per-unit", 1))]
        if tag in ("h1", "h2"):
            self._open = [tag, None, ""]
        if tag == "meta" and attributes.get("http-equiv") == "Content-Security-Policy":
            self.policy = attributes["content"]
        # A reference inside the page ("#id", or the colour bar's data: image) fetches nothing.
        if tag in ("script", "link", "img", "iframe", "object", "embed") or any(
                name in ("src", "href", "xlink:href") and not value.startswith(("#", "data:"))
                for name, value in attributes.items()):
            self.fetching.append((tag, attributes))

    def handle_data(self, data):
        if self._open:
            self._open[2] += data

    def handle_endtag(self, tag):
        if tag == "data" and self._open:
            self.figures.append(tuple(self._open))
        elif tag in ("h1", "h2") and self._open:
            self.headings.append(self._open[2])
        self._open = None


def _source_value(key, summary, rings):
    """The value KEY names in the outputs: "summary:a/b" or "rings:ROWS:column"."""
    source, _, rest = key.partition(":")
    if source == "placed":
        return summary["counts"]["landed"] - summary["counts"]["not_placed"]
    if source == "summary":
        value = summary
        for part in rest.split("/"):
            value = value[int(part)] if isinstance(value, list) else value[part]
        return value
    rows, column = rest.split(":")
    values = [float(rings[int(row)][column]) for row in rows.split(",")]
    return values[0] if len(values) == 1 else sum(values)


_POWERS = str.maketrans("⁻⁰¹²³⁴⁵⁶⁷⁸⁹", "-0123456789")


def _shown_number(text):
    """The number a figure shows ("1 909.4", "8.15×10⁻⁴", "0.31 %"), and its significant digits."""
    text = text.replace("\u202f", "")
    if text.endswith(" %"):
        shown, digits = _shown_number(text[:-2])
        return shown / 100, digits
    mantissa, _, power = text.partition("×10")
    digits = len(re.sub(r"^0+", "", mantissa.replace(".", "").replace("-", "")))
    return float(mantissa) * 10 ** int(power.translate(_POWERS) or 0), max(digits, 1)


def _figures_are_the_outputs_own(page, summary, rings):
    assert page.figures
    for key, value, text, per_unit in page.figures:
        expected = _source_value(key, summary, rings)
        if isinstance(expected, str):
            assert value == expected == text, key
            continue
        assert json.loads(value) == pytest.approx(expected, rel=1e-15), key
        expected /= per_unit  # a figure shown in US units: its value stays SI
        shown, digits = _shown_number(text)
        assert shown == pytest.approx(float(f"{expected:.{digits}g}"), rel=1e-12), (key, text, expected)


def test_every_figure_of_the_html_is_the_outputs_own(field, html_report):
    _, summary, rings = field
    page = _Page(html_report.read_text())
    _figures_are_the_outputs_own(page, summary, rings)
    keys = {key for key, *_ in page.figures}
    criteria = [f"hazards/{k}/" for k in range(len(summary["hazards"]))] \
        if "hazards" in summary else [""]
    wanted = {"placed:"} | {f"summary:{path}" for path in (
        "max_distance", "seed", "description_hash", "program_version",
        *(f"counts/{name}" for name in summary["counts"]),
        *(f"distance_percentiles/{p}/{end}" for p in summary["distance_percentiles"]
          for end in ("from", "to")))}
    wanted |= {f"summary:{criterion}{path}" for criterion in criteria for path in (
        "hfd/distance", "hfd/low", "hfd/high", "hfd/set_by/ring_inner", "hfd/set_by/ring_outer",
        "hfd/set_by/sector", "hfd/set_by/hazardous_flown", "hfd_whole_rings/distance",
        "hazard/energy_J", "hazard/area_m2")}
    if "exposures" in summary.get("description", {}):
        # The places' table: every place in the rings with its chance, interval and people struck.
        wanted |= {f"summary:{criterion}exposures/{k}/{member}" for criterion in criteria
                   for k in (0, 1) for member in ("distance", "bearing", "people", "p_struck",
                                                  "p_struck_low", "p_struck_high", "expected_struck")}
        wanted |= {f"summary:{criterion}risk_rings/levels/{k}/{member}" for criterion in criteria
                   for k in range(3) for member in ("p_struck", "distance")}
        assert not any("exposures/2/p_struck" in key for key in keys), "beyond the rings: no chance"
    # The zones' table: each zone's count, weight and hazardous fragments.
    wanted |= {f"summary:zones/{k}/{member}" for k in range(len(summary.get("zones", [])))
               for member in ("fragments_real", "fragments_flown", "weight", "counts/hazardous")}
    assert wanted <= keys, wanted - keys
    # Each criterion's ring table holds its own rows of rings.csv.
    for key in keys:
        if key.startswith("rings:") and "hazards" in summary:
            rows = {rings[int(row)]["hazard"] for row in key.split(":")[1].split(",")}
            assert len(rows) == 1, key


def test_the_html_names_its_study_and_every_assumption(field, html_report):
    _, summary, _ = field
    text = html_report.read_text()
    page = _Page(text)
    assert page.headings[0] == TITLE
    assert summary["warnings"] and all(w in text for w in summary["warnings"])
    assumed = re.findall(r'<td class="key">([^<]*)</td>', text)
    description = summary["description"]
    for key, value in description.items():
        if key in ("title", "note"):
            continue
        if isinstance(value, list):  # the criteria: a row for each member of each
            parts = {name for criterion in value for name in criterion}
        elif isinstance(value, dict) and key not in _description_keys.DISTRIBUTED:
            parts = value
        else:
            parts = [None]
        for part in parts:
            assert (f"{key}.{part}" if part else key) in assumed
    # In words from the key table, the shared entries' from the program's own.
    assert "fragments the real source throws" in text and "launch height above the ground" in text
    # What the description left out is named as at its default, and nothing it gave.
    left = re.search(r"Left out of the description, and so at the program&#x27;s defaults: "
                     r"([^<]*)", text)[1]
    assert "propellant temperature" in left and "integration step" not in left
    assert ("impact energy" in left) == ("hazards" not in description)
    if "site" in description:  # the map layer of rings.geojson too, and the file's facts
        assert "Site: latitude 52.5°, longitude 13.25°" in text and "<h2>Site map</h2>" in text
        assert "rings.geojson: written, SHA-256" in text
    for criterion in summary.get("hazards", []):
        assert f"<h2>Field map: {criterion['name']}</h2>" in text
        assert f"<h2>Rings: {criterion['name']}</h2>" in text


def test_each_criterions_map_states_that_criterion(field):
    from fragtraj import _report_content
    from fragtraj.plot import field_map
    folder, summary, _ = field
    _, rings = _report_content.read_outputs(str(folder))
    for criterion in summary.get("hazards", [summary]):
        texts = " ".join(t.get_text() for t in
                         field_map(summary, rings, hazard=criterion.get("name")).findobj(Text))
        hazard, hfd = criterion["hazard"], criterion["hfd"]
        assert f"at least {hazard['energy_J']:g} J" in texts
        assert f"{hazard['area_m2']:g} m²" in texts
        assert f"HFD {hfd['distance']:g} m" in texts


def test_the_html_opens_in_chromium_and_nothing_leaves_it(executable, one_field, tmp_path):
    html_report = tmp_path / "report.html"
    assert report(executable, one_field[0], "-o", html_report).returncode == 0
    page = _Page(html_report.read_text())
    assert page.fetching == [] and page.policy.startswith("default-src 'none'")
    shot, requests = _chromium(html_report, tmp_path / "opened")
    assert shot.stat().st_size > 20_000  # a page drawn, not a blank one
    assert requests == []
    # The check sees a request when a page makes one.
    fetching = tmp_path / "fetching.html"
    fetching.write_text('<html><body><img src="http://report-test.invalid/x.png"></body></html>')
    _, requests = _chromium(fetching, tmp_path / "fetching")
    assert requests == ["http://report-test.invalid/x.png"]


def _chromium(page, folder):
    """(screenshot, URLs the page asked for beyond its own file) of PAGE opened
    in headless Chromium, every host name resolving nowhere so that nothing
    can leave the machine. The browser's own calls home are not the page's:
    the page's requests are those started for its site, file://."""
    browser = shutil.which("chromium")
    assert browser, "the tests need Debian's chromium"
    folder.mkdir()
    shot, log = folder / "page.png", folder / "net.json"
    subprocess.run([browser, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                    "--disable-background-networking", "--disable-component-update",
                    "--disable-sync", "--disable-extensions", "--hide-scrollbars",
                    "--host-resolver-rules=MAP * ~NOTFOUND", f"--user-data-dir={folder / 'profile'}",
                    f"--log-net-log={log}", f"--screenshot={shot}", "--window-size=1000,1400",
                    page.as_uri()], capture_output=True, timeout=120, check=True,
                   env={**os.environ, "HOME": str(folder)})
    net = json.loads(log.read_text())
    start = net["constants"]["logEventTypes"]["URL_REQUEST_START_JOB"]
    asked = [event["params"]["url"] for event in net["events"] if event["type"] == start
             and event["params"].get("network_isolation_key", "").startswith("file://")]
    return shot, [url for url in asked if not url.startswith(("file:", "data:"))]


def test_the_pdf_is_a4_pages_whose_text_holds_the_hfd(executable, field, tmp_path):
    folder, summary, _ = field
    path = tmp_path / "report.pdf"
    done = report(executable, folder, "-o", path)
    assert done.returncode == 0, done.stderr
    info = subprocess.run(["pdfinfo", "-f", "1", "-l", "99", str(path)], capture_output=True,
                          text=True, check=True).stdout
    sizes = re.findall(r"Page +\d+ size: +([\d.]+ x [\d.]+) pts", info)
    assert len(sizes) >= 3 and set(sizes) == {"595.276 x 841.89"}, info
    text = subprocess.run(["pdftotext", "-layout", str(path), "-"], capture_output=True,
                          text=True, check=True).stdout
    for criterion in summary.get("hazards", [summary]):
        hfd = criterion["hfd"]
        assert f"hazardous fragment distance (HFD) is {hfd['distance']:g} m, its 95 % interval " \
               f"{hfd['low']:g}–{hfd['high']:g} m" in " ".join(text.split())
    assert TITLE in text and f"page {len(sizes)} of {len(sizes)}" in text


SPRAY = {"entries": {"launch_y": "1"}, "mass": {"fixed": 0.004}, "speed": {"fixed": 1100},
         "elevation": {"uniform": {"from": -80, "to": -10}}, "fragments_real": 600,
         "fragments_flown": 300, "seed": 3, "rings": {"width": 1, "to": 20}, "sectors": 4}


@pytest.mark.parametrize("flight, drag", [("accurate", None), ("calculator", None),
                                          ("accurate", {"mach": [0, 1, 3], "factor": [1, 2, 1.5]})])
def test_a_spray_thrown_down_has_its_report(executable, tmp_path, flight, drag):
    # The calculator places none of it, the accurate flight all of it near the
    # source: a report is made of either, the answer as the summary's, which
    # names the drag table it was flown with.
    folder, summary, _ = _fly(executable, tmp_path, {**SPRAY, "flight": flight,
                                                     **({} if drag is None else {"drag": drag})})
    placed = summary["counts"]["landed"] - summary["counts"]["not_placed"]
    assert placed == (300 if flight == "accurate" else 0)
    for name in ("report.html", "report.pdf"):
        done = report(executable, folder, "-o", tmp_path / name)
        assert done.returncode == 0, done.stderr
    text = " ".join(subprocess.run(["pdftotext", str(tmp_path / "report.pdf"), "-"], capture_output=True,
                                   text=True, check=True).stdout.split())
    hfd = summary["hfd"]
    assert f"(HFD) is {hfd['distance']:g} m" in text
    assert ("flown by the accurate flight" if flight == "accurate" else "flown by the calculator's run") in text
    assert (0 < hfd["distance"] <= 6) == (flight == "accurate")
    tabled = f"multiplied by a table of factors by Mach number, the description's drag (digest {summary['drag_digest']})"
    assert (tabled in text) == (drag is not None)


@pytest.mark.parametrize("arguments, message", [
    (("{tmp}/none", "-o", "{tmp}/r.html"), "{tmp}/none: not a folder"),
    (("{tmp}", "-o", "{tmp}/r.html"), "{tmp}: not a field's output folder (no summary.json)"),
    (("{field}", "-o", "{tmp}/r.txt"),
     "--output: expected a file name ending in .html or .pdf (or --format), not {tmp}/r.txt"),
    (("{field}", "-o", "{tmp}/missing/r.html"),
     "--output: expected a file in a folder that exists ({tmp}/missing: No such file or "
     "directory), not {tmp}/missing/r.html"),
    (("{field}", "-o", "{field}/summary.json", "--format", "html"),
     "--output: expected a file other than the field's own outputs, not {field}/summary.json"),
    (("{field}", "-o", "/proc/r.html"), "cannot write /proc/r.html: No such file or directory"),
    (("{field}", "-o", "{tmp}/r.html", "--format", "docx"), None),
])
def test_what_it_cannot_use_is_one_line_and_nothing_written(executable, one_field, tmp_path,
                                                            arguments, message):
    folder = one_field[0]
    summary_before = (folder / "summary.json").read_bytes()
    previous = tmp_path / "r.html"
    previous.write_text("previous report")
    done = report(executable, *(a.format(tmp=tmp_path, field=folder) for a in arguments))
    assert done.returncode == 2
    lines = done.stderr.splitlines()
    assert len(lines) == 1 and lines[0].startswith("fragtraj report: "), done.stderr
    if message:
        assert lines[0] == "fragtraj report: " + message.format(tmp=tmp_path, field=folder)
    assert previous.read_text() == "previous report"
    assert sorted(os.listdir(tmp_path)) == ["r.html"]
    assert (folder / "summary.json").read_bytes() == summary_before


def test_names_that_start_with_a_dash_stay_names(executable, one_field, tmp_path):
    folder = tmp_path / "-field"
    shutil.copytree(one_field[0], folder)
    done = subprocess.run([executable, "report", "--output=-report.html", "--", "-field"],
                          cwd=tmp_path, capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    assert _Page((tmp_path / "-report.html").read_text()).headings[0] == TITLE


def test_a_report_in_us_customary_units(executable, field, tmp_path):
    folder, summary, rings = field
    done = report(executable, folder, "-o", tmp_path / "us.html", "--units", "us")
    assert done.returncode == 0, done.stderr
    text = (tmp_path / "us.html").read_text()
    page = _Page(text)
    _figures_are_the_outputs_own(page, summary, rings)
    shown = {key: (float(per_unit), value) for key, value, _, per_unit in page.figures}
    criterion = "summary:hazards/0/" if "hazards" in summary else "summary:"
    assert shown[criterion + "hfd/distance"][0] == 0.3048            # ft
    assert shown[criterion + "hazard/area_m2"][0] == 0.09290304      # ft²
    assert shown[criterion + "hazard/energy_J"][0] == pytest.approx(1.3558179483314004)  # ft·lbf
    assert "<th>ft</th>" in text
    assert " ft·lbf; a place is unsafe" in text and " m, its 95 % interval" not in text
    # The pictures' texts, kept beside their outlines: the density figure's axes in US units too.
    assert "<!-- distance from the source [ft] -->" in text
    assert "<!-- hazardous fragments per ft² -->" in text and "per m²" not in text


@pytest.mark.parametrize("units, metres_per_unit, unit", [("si", 1, "m"), ("us", 0.3048, "ft")])
def test_the_hfd_reads_alike_in_the_text_and_in_the_maps_key(executable, one_field, tmp_path,
                                                             units, metres_per_unit, unit):
    # The page said "164.0 ft" where its map's key said "164 ft": one text now, whole when
    # whole and else to a tenth, the thousands apart by U+202F.
    folder, summary, _ = one_field
    done = report(executable, folder, "-o", tmp_path / "report.html", "--units", units)
    assert done.returncode == 0, done.stderr
    text = (tmp_path / "report.html").read_text()
    shown = {key: words for key, _, words, _ in _Page(text).figures}
    hfd, low, high = (shown[f"summary:hfd/{end}"] for end in ("distance", "low", "high"))
    value = summary["hfd"]["distance"] / metres_per_unit
    assert hfd == (f"{value:,.0f}" if value == round(value) else f"{value:,.1f}").replace(",", "\u202f")
    # The map's texts, kept beside their outlines.
    assert f"<!-- HFD {hfd} {unit} -->" in text
    assert f"<!-- 95 % interval of the HFD {low}–{high} {unit} -->" in text
    assert f"<!-- Hazardous fragment distance {hfd} {unit} (95 %: {low}–{high} {unit}) -->" in text


def test_a_criterion_given_in_feet_is_an_assumption_given(executable, tmp_path):
    # Without its words the report took the criterion for one left at its default.
    folder = _fly(executable, tmp_path, {**FIELD_DESCRIPTION, "title": TITLE,
                                        "hazard": {"energy_ftlbf": 58, "area_ft2": 600}})[0]
    done = report(executable, folder, "-o", tmp_path / "r.html")
    assert done.returncode == 0, done.stderr
    text = (tmp_path / "r.html").read_text()
    for key, unit in (("hazard.energy_ftlbf", "ft·lbf"), ("hazard.area_ft2", "ft²")):
        assert re.search(rf"<td>{unit}</td>\s*<td class=\"key\">{key}</td>", text), key
    left = re.search(r"Left out of the description, and so at the program&#x27;s defaults: ([^<]*)",
                     text)[1]
    assert "impact energy" not in left and "area that may hold" not in left


def test_the_provenance_holds_the_command_line_as_typed(executable, one_field, tmp_path):
    # It once held the program's own form, --output=report.html for -o report.html.
    field = one_field[0]
    for typed in (["-o", "r.html", str(field)], ["--format", "html", str(field), "--output", "r"]):
        done = subprocess.run([executable, "report", *typed], cwd=tmp_path, capture_output=True,
                              text=True, timeout=120)
        assert done.returncode == 0, done.stderr
        written = (tmp_path / typed[typed.index("-o" if "-o" in typed else "--output") + 1]).read_text()
        line = html.escape(shlex.join(["fragtraj", "report", *typed]))
        assert line in written
        assert "--output=" not in written


def test_the_guide_describes_the_keys_the_report_words():
    """Every key the guide's description table lists has its words in the report's table."""
    guide = os.path.join(os.path.dirname(__file__), "..", "..", "docs", "guide", "field.md")
    with open(guide, encoding="utf-8") as file:
        section = file.read().split("## The description", 1)[1].split("\n## ", 1)[0]
    documented = set(re.findall(r"^`([a-z_]+)`$", section, re.MULTILINE)) - {"entries"}
    worded = {key.split(".")[0] for key in _description_keys.KEYS}
    assert documented and documented <= worded, documented - worded
