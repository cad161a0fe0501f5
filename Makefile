# Set-up, build, run and test. Every target installs missing Debian packages first.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
GEN        := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
ARGS       ?=

.PHONY: all deps build run test test-normal test-asan bench web clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j$(JOBS)

# Builds and starts the game in a window (ARGS="--seed 7" passes options).
run: build
	./$(BUILD)/rummy $(ARGS)

# Builds and runs every test, once normally and once under the address and
# undefined-behaviour sanitizers, with leak checking (third-party leaks are
# listed in scripts/lsan.supp).
test: deps test-normal test-asan

# WEB=1 builds the browser build first, for its test (skipped without it).
WEB ?= 0
test-normal: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j$(JOBS)
	@if [ "$(WEB)" != 0 ]; then scripts/web/build.sh -j$(JOBS); fi
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

test-asan:
	cmake -S . -B $(ASAN_BUILD) $(GEN) -DCMAKE_BUILD_TYPE=Asan -DRUMMY_BENCH=OFF -DRUMMY_TOOLS=OFF
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j$(JOBS)

# The game for the browser: build-web/play/, served by rummy-server under /play/.
web: deps
	scripts/web/build.sh -j$(JOBS)

bench: build
	@for b in $(BUILD)/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
