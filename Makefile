# Set-up, build, run and test. Every target installs missing Debian packages first.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
GEN        := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
ARGS       ?=
# The test targets build with warnings as errors; a plain build does not.
WERROR     := -DRUMMY_WERROR=ON

.PHONY: all deps build run test test-normal test-asan asan-tests bench web clean package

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
# listed in scripts/lsan.supp), and the browser build in chromium. The
# sanitizer build and the browser build (its libraries are built once per
# machine into the user's cache: scripts/web/build-deps.sh) compile at a
# lower priority beside the normal build and its tests (their output goes to
# $(ASAN_BUILD)/build.log and $(BUILD)/web-build.log, shown when they fail);
# the browser test runs once the browser build is done, beside the sanitizer
# tests. Without emscripten the browser build is skipped and says so. Fails
# when any part fails.
test: deps $(BUILD)/CMakeCache.txt $(ASAN_BUILD)/CMakeCache.txt
	@nice -n 10 cmake --build $(ASAN_BUILD) -j$(JOBS) >$(ASAN_BUILD)/build.log 2>&1 & asan=$$!; \
	nice -n 10 scripts/web/build.sh -j$(JOBS) >$(BUILD)/web-build.log 2>&1 & web=$$!; \
	$(MAKE) --no-print-directory test-normal CTEST_ARGS="-E BrowserPlay"; normal=$$?; \
	browser=; \
	if wait $$web; then \
	    (cd $(BUILD) && ctest --output-on-failure -R BrowserPlay >web-test.log 2>&1) & browser=$$!; \
	elif ! command -v emcmake >/dev/null; then \
	    echo "the browser build and its test are SKIPPED: emscripten is not installed (scripts/install-deps installs it)"; \
	else cat $(BUILD)/web-build.log; echo "the browser build failed"; normal=1; fi; \
	if ! wait $$asan; then cat $(ASAN_BUILD)/build.log; echo "the sanitizer build failed"; exit 1; fi; \
	$(MAKE) --no-print-directory asan-tests; asan=$$?; \
	if [ -n "$$browser" ]; then \
	    wait $$browser; b=$$?; cat $(BUILD)/web-test.log; [ $$b -eq 0 ] || normal=1; \
	fi; \
	[ $$asan -eq 0 ] && [ $$normal -eq 0 ]

# CTEST_ARGS="-E NAME" leaves tests out.
CTEST_ARGS ?=
test-normal: $(BUILD)/CMakeCache.txt
	cmake -S . -B $(BUILD) $(WERROR)
	cmake --build $(BUILD) -j$(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS) $(CTEST_ARGS)

$(ASAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(ASAN_BUILD) $(GEN) -DCMAKE_BUILD_TYPE=Asan -DRUMMY_BENCH=OFF -DRUMMY_TOOLS=OFF $(WERROR)

test-asan: $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	$(MAKE) --no-print-directory asan-tests

asan-tests:
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j$(JOBS)

# The game for the browser: build-web/play/, served by rummy-server under /play/.
web: deps
	scripts/web/build.sh -j$(JOBS)

bench: build
	@for b in $(BUILD)/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

# The Debian package of the build (build/rummy_VERSION_ARCH.deb).
package: build
	cmake --build $(BUILD) --target package

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
