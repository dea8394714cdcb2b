import os
from collections.abc import Iterable, Mapping, Sequence
from typing import Any, Literal, NamedTuple, Union

import numpy as np
import numpy.typing as npt

Entry = Union[str, float, int, np.floating[Any], np.integer[Any]]
FaultAnswer = Literal["continue", "stop"]
FlightName = Literal["calculator", "accurate"]
Fault = tuple[int, int, int]

__version__: str
ENTRY_NAMES: tuple[str, ...]
RESULT_NAMES: tuple[str, ...]

class Result:
    @property
    def range(self) -> np.float32 | float | None: ...
    @property
    def y_at_range(self) -> np.float32 | float | None: ...
    @property
    def departure_angle(self) -> np.float32 | float | None: ...
    @property
    def time_of_flight(self) -> np.float32 | float | None: ...
    @property
    def terminal_speed(self) -> np.float32 | float | None: ...
    @property
    def terminal_angle(self) -> np.float32 | float | None: ...
    @property
    def deflection(self) -> float | None: ...
    @property
    def vertex_x(self) -> np.float32 | float | None: ...
    @property
    def vertex_y(self) -> np.float32 | float | None: ...
    @property
    def ballistic_coefficient(self) -> np.float32 | float | None: ...
    @property
    def steps(self) -> int: ...
    @property
    def status(self) -> Literal["landed", "ended", "stopped"]: ...
    @property
    def faults(self) -> list[Fault]: ...
    @property
    def fault_count(self) -> int: ...
    @property
    def check(self) -> Literal["ok", "implausible", "unconverged"]: ...
    @property
    def check_notes(self) -> str: ...
    @property
    def warnings(self) -> str: ...
    @property
    def range_difference(self) -> float | None: ...
    @property
    def time_difference(self) -> float | None: ...
    @property
    def speed_difference(self) -> float | None: ...
    @property
    def flight(self) -> Literal["calculator", "accurate"]: ...
    @property
    def rtol(self) -> float | None: ...
    @property
    def impact_speed(self) -> float | None: ...
    @property
    def rejected_steps(self) -> int | None: ...
    @property
    def evaluations(self) -> int | None: ...
    @property
    def drag(self) -> str | None: ...
    @property
    def drag_digest(self) -> str | None: ...
    @property
    def report(self) -> list[str]: ...
    @property
    def entries(self) -> dict[str, np.float32]: ...
    def as_dict(self) -> dict[str, Any]: ...

class TableResult(NamedTuple):
    rows: npt.NDArray[np.void]
    result: Result

def run(*, launch_x: Entry, launch_y: Entry, angle: Entry, speed: Entry,
        air_temperature: Entry, propellant_temperature: Entry, pressure: Entry,
        humidity: Entry, form_coefficient: Entry, mass: Entry, density: Entry,
        range_wind: Entry, cross_wind: Entry, step: Entry,
        on_fault: FaultAnswer = "continue", converge: float | None = None,
        flight: FlightName = "calculator", rtol: float | None = None,
        max_steps: int | None = None,
        drag: Mapping[str, Sequence[float]] | str | os.PathLike[str] | None = None) -> Result: ...

def table(*, launch_x: Entry, launch_y: Entry, angle: Entry, speed: Entry,
          air_temperature: Entry, propellant_temperature: Entry, pressure: Entry,
          humidity: Entry, form_coefficient: Entry, mass: Entry, density: Entry,
          range_wind: Entry, cross_wind: Entry, step: Entry,
          on_fault: FaultAnswer = "continue", every: int = 1,
          converge: float | None = None, flight: FlightName = "calculator",
          rtol: float | None = None, max_steps: int | None = None,
          sample_time: float | None = None,
          sample_distance: float | None = None,
          drag: Mapping[str, Sequence[float]] | str | os.PathLike[str] | None = None) -> TableResult: ...

def batch(cases: Mapping[str, Any] | Iterable[Mapping[str, Any]], threads: int | None = None,
          on_fault: FaultAnswer = "continue", as_frame: bool = False,
          progress: bool = False, converge: float | None = None,
          flight: FlightName = "calculator", rtol: float | None = None,
          max_steps: int | None = None,
          drag: Mapping[str, Sequence[float]] | str | os.PathLike[str] | None = None) -> Any: ...

def example_case() -> dict[str, str]: ...


class MaxRangeResult(NamedTuple):
    status: Literal["found", "no_landing"]
    best_angle: np.float32
    max_range: np.float32 | float
    result: Result | None
    runs: int
    curve: npt.NDArray[np.void]
    envelope: npt.NDArray[np.void] | None

class Solution(NamedTuple):
    path: Literal["low", "high", ""]
    solution: str
    value: np.float32
    range: np.float32 | float
    limit_value: np.float32
    limit_range: np.float32 | float
    limit_note: str
    result: Result | None
    runs: int

def maxrange(*, angles: tuple[float, float] = (0, 90), tolerance: float = 0.01,
             on_fault: FaultAnswer = "continue", envelope: bool = False,
             bin: float | None = None, converge: float | None = None,
             flight: FlightName = "calculator", rtol: float | None = None,
             max_steps: int | None = None,
             drag: Mapping[str, Sequence[float]] | None = None,
             **entries: Entry) -> MaxRangeResult: ...

def maxrange_grid(grid: str | list[Any] | dict[str, tuple[Any, ...]], *,
                  angles: tuple[float, float] = (0, 90), tolerance: float = 0.01,
                  on_fault: FaultAnswer = "continue",
                  flight: FlightName = "calculator", rtol: float | None = None,
                  max_steps: int | None = None,
                  drag: Mapping[str, Sequence[float]] | None = None,
                  **entries: Entry) -> dict[str, npt.NDArray[Any]]: ...

def solve(*, range: float,
          for_: Literal["speed", "angle", "form_coefficient", "mass"],
          tolerance: float = 0.01, bracket: tuple[float, float] | None = None,
          on_fault: FaultAnswer = "continue", converge: float | None = None,
          flight: FlightName = "calculator", rtol: float | None = None,
          max_steps: int | None = None,
          drag: Mapping[str, Sequence[float]] | None = None,
          **entries: Entry) -> list[Solution]: ...

class FieldError(RuntimeError): ...

class FieldResult:
    summary_json: str
    rings_csv: str
    summary: dict[str, Any]
    summary_text: str | None
    rings_geojson: str | None
    flight: Literal["accurate", "calculator"]
    def __init__(self, summary_json: str, rings_csv: str, summary_text: str | None = None,
                 rings_geojson: str | None = None) -> None: ...
    def rings(self) -> Any: ...  # a pandas DataFrame
    def write(self, folder: str | os.PathLike[str]) -> None: ...

def field(description: dict[str, Any] | str | os.PathLike[str], client: Any | None = None,
          shards: int | None = None, *,
          flight: Literal["accurate", "calculator"] | None = None, threads_per_shard: int = 1,
          executable: str | None = None, progress: bool = False,
          units: Literal["si", "us"] = "si") -> FieldResult: ...
