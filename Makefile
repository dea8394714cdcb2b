# The README's two commands: `make run` starts the calculator, `make test`
# runs every test. Both install what is missing first (apt-get, idempotent).
# `make test` goes in stages, the quick ones first: `make check` (the build of
# the unit tests and their run, minutes), `make lint`, then the whole build,
# the docs, the end-to-end, Python and docs tests, the sanitizer and fuzz builds.

BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc)

RUN_PACKAGES = cmake make g++ libsdl2-dev libcli11-dev nlohmann-json3-dev libtbb-dev libcsv-dev \
  librandom123-dev libproj-dev libboost-dev libicu-dev
# `make python`: the package for use from the tree, and what it draws and
# runs on; `pip install .` builds it with scikit-build in a virtual environment.
PYTHON_PACKAGES = $(RUN_PACKAGES) python3 python3-dev pybind11-dev python3-pybind11 python3-numpy \
  python3-matplotlib python3-pandas python3-distributed python3-tqdm python3-skbuild python3-venv \
  python3-pip
# `make docs`: the guide, the command reference, the Python API and the manual pages.
DOCS_PACKAGES = python3-sphinx python3-myst-parser python3-numpydoc \
  python3-sphinxcontrib.programoutput
# `make deps-qgis`: QGIS itself, for the Processing provider (`make qgis-plugin`).
QGIS_PACKAGES = qgis python3-qgis qgis-providers
# `make check`: the unit tests alone.
CHECK_PACKAGES = $(RUN_PACKAGES) libgtest-dev
# `make lint`: pyflakes for the Python, clang-tidy for the C++.
LINT_PACKAGES = python3-pyflakes clang-tidy
TEST_PACKAGES = $(PYTHON_PACKAGES) $(LINT_PACKAGES) $(DOCS_PACKAGES) libgtest-dev libbenchmark-dev clang libclang-rt-14-dev \
  xvfb xauth xdotool xtrace xfonts-base tmux python3-xlib procps time \
  python3-pytest python3-scipy python3-nbclient python3-nbformat python3-ipykernel git man-db \
  gdal-bin python3-pyproj chromium poppler-utils python3-qgis qgis-providers python3-hypothesis

.PHONY: run python pictures qgis-plugin qgis-picture test build docs deps-run deps-python deps-docs \
  deps-qgis deps-test deps-check check lint long unit sanitize fuzz bench clean

# Only the program and its window module, quietly: the build's talk goes to
# a log that is shown when the build fails, and only its progress is shown.
run: deps-run
	@mkdir -p $(BUILD) && cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo > $(BUILD)/run.log 2>&1 || { cat $(BUILD)/run.log; exit 1; }
	@tools/build_progress.sh $(BUILD)/run.log cmake --build $(BUILD) -j$(JOBS) --target fragtraj fragtraj_window
	@"$(abspath $(BUILD))/fragtraj"

# The Python package in $(BUILD)/python, for PYTHONPATH=$(BUILD)/python
# /usr/bin/python3: the compiled core, the program and its window module.
python: deps-python
	@mkdir -p $(BUILD) && cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo > $(BUILD)/python.log 2>&1 || { cat $(BUILD)/python.log; exit 1; }
	@tools/build_progress.sh $(BUILD)/python.log cmake --build $(BUILD) -j$(JOBS) --target fragtraj fragtraj_window fragtraj_python_core
	@echo "fragtraj for Python: PYTHONPATH=$(BUILD)/python /usr/bin/python3"

# The README's and the guide's pictures drawn again into docs/, the field
# map's field flown again first; look at them before they are committed.
pictures: python
	PYTHONPATH=$(BUILD)/python /usr/bin/python3 tools/pictures.py --program $(BUILD)/fragtraj

# The QGIS plugin with the Processing provider, as a zip for QGIS's
# Plugins > Manage and Install Plugins > Install from ZIP.
qgis-plugin: deps-run
	@mkdir -p $(BUILD) && cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo > $(BUILD)/qgis.log 2>&1 || { cat $(BUILD)/qgis.log; exit 1; }
	@cmake --build $(BUILD) --target qgis_plugin >> $(BUILD)/qgis.log 2>&1 || { cat $(BUILD)/qgis.log; exit 1; }
	@ls $(BUILD)/fragtraj_qgis-*.zip

# The guide's pictures of the provider's layers, drawn by QGIS headless;
# look at docs/qgis-*.png before they are committed.
qgis-picture: deps-qgis python
	QT_QPA_PLATFORM=offscreen /usr/bin/python3 tools/qgis_picture.py --program $(BUILD)/fragtraj

test: deps-test check lint build docs long sanitize fuzz

deps-run:
	@tools/install_packages.sh $(RUN_PACKAGES)

deps-python:
	@tools/install_packages.sh $(PYTHON_PACKAGES)

deps-docs:
	@tools/install_packages.sh $(PYTHON_PACKAGES) $(DOCS_PACKAGES)

deps-qgis:
	@tools/install_packages.sh $(QGIS_PACKAGES)

deps-test:
	@tools/install_packages.sh $(TEST_PACKAGES)

deps-check:
	@tools/install_packages.sh $(CHECK_PACKAGES)

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)

# HTML in $(BUILD)/docs/html (open index.html), warnings as errors.
docs: deps-docs build
	cmake --build $(BUILD) --target docs

# The first stage: only the unit test binaries are built, and only they run.
check: deps-check
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS) --target unit_tests
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS) -L unit

# pyflakes over our Python, clang-tidy over our C++ (the checks are listed,
# each with its reason, in .clang-tidy); the flight's code is built with
# -Wdouble-promotion as an error besides.
lint: deps-test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	tools/lint.sh $(BUILD) $(JOBS)

# Every test of the build but the unit tests, which `make check` ran.
long: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS) -LE unit

# Every test of the build.
unit: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer;
# leaks inside the window system's libraries are suppressed, ours are not.
sanitize:
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DFRAGTRAJ_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j$(JOBS)
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer/lsan.supp:print_suppressions=0 \
	  ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j$(JOBS)

# The libFuzzer targets, each for a bounded time, from the corpus in tests/fuzz/corpus.
fuzz:
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFRAGTRAJ_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j$(JOBS)
	ctest --test-dir $(FUZZ_BUILD) --output-on-failure -R '^fuzz\.'

# The Google Benchmark programs, then the Python module's and the QGIS provider's costs.
bench: deps-test build
	for b in $(BUILD)/bench/*_bench; do $$b; done
	PYTHONPATH=$(BUILD)/python /usr/bin/python3 bench/python_bench.py $(BUILD)/fragtraj
	/usr/bin/python3 bench/qgis_bench.py $(BUILD)/fragtraj

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
