# The README's two commands: `make run` starts the calculator, `make test`
# runs every test. Both install what is missing first (apt-get, idempotent).

BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc)

RUN_PACKAGES = cmake make g++ libsdl2-dev
TEST_PACKAGES = $(RUN_PACKAGES) libgtest-dev libbenchmark-dev clang libclang-rt-14-dev \
  xvfb xauth xdotool xtrace xfonts-base tmux python3 python3-xlib procps time

.PHONY: run test build deps-run deps-test unit sanitize fuzz bench clean

run: deps-run build
	./$(BUILD)/fragtraj

test: deps-test build unit sanitize fuzz

deps-run:
	@tools/install_packages.sh $(RUN_PACKAGES)

deps-test:
	@tools/install_packages.sh $(TEST_PACKAGES)

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)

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

bench: deps-test build
	for b in $(BUILD)/bench/*_bench; do $$b; done

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
