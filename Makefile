# Quick start:
#   make run    installs missing packages, builds and starts the viewer
#   make test   installs missing packages, checks the formatting, builds and runs every test,
#               also in a build with AddressSanitizer and UndefinedBehaviorSanitizer (and the
#               tests of what runs on threads under ThreadSanitizer),
#               and runs every fuzz target for a short while (fuzz-smoke)
#   make soak-tests  runs the random differential drivers of the log view over many seeds
#               (SOAK_SEEDS=first-last, 1-300 unless given), minutes long and not part of test;
#               every failing seed is printed
#   make bench  installs the peer viewer too, builds and runs the benchmark
#               (docs/performance.md); BENCH_ARGS=--big adds the 1 GB log

JOBS ?= $(shell nproc)
# Seeds of soak-tests.
SOAK_SEEDS ?= 1-300
# Seconds each fuzz target runs in fuzz-smoke.
FUZZ_SECONDS ?= 20

.PHONY: run test format-check deps build build-asan build-fuzz test-dev test-asan test-tsan fuzz-smoke soak-tests package bench clean

run: build
	./build/dev/app/vemtra

# The sanitizer run comes last, so the output closes on its test summary.
test: format-check test-dev fuzz-smoke test-tsan test-asan

format-check: deps
	./tools/check-format

deps:
	./tools/install-deps

build: deps
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS)

build-asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)

test-dev: build
	ctest --preset dev -j $(JOBS)

test-asan: build-asan
	ctest --preset asan -j $(JOBS)

# The tests of what runs on threads of its own (confirming a reload's stretches, counting
# matches), under ThreadSanitizer.
TSAN_TESTS = LoadCheckpoints.*:MatchCounter.*:TextFinder.CountStops*
test-tsan: deps
	cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS)
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 VEMTRA_FRESH_SEEDS=0 \
	  ./build/tsan/tests/toolkit_core/test_toolkit_core --gtest_filter='$(TSAN_TESTS)'

build-fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)

fuzz-smoke: build-fuzz
	./fuzz/run-fuzz.sh build/fuzz $(FUZZ_SECONDS)

# Both drivers run every seed of the range, each failing seed reported, before the run fails.
soak-tests: build
	VEMTRA_SOAK_SEEDS=$(SOAK_SEEDS) QT_QPA_PLATFORM=offscreen ./build/dev/tests/toolkit/test_toolkit --gtest_filter='LogViewOracle.*'; \
	  oracle=$$?; \
	  VEMTRA_SOAK_SEEDS=$(SOAK_SEEDS) QT_QPA_PLATFORM=offscreen ./build/dev/tests/app/test_app --gtest_filter='ReloadEquivalenceTest.*'; \
	  reload=$$?; test $$oracle -eq 0 && test $$reload -eq 0

# The Debian package, in build/dev/packages.
package: build
	cd build/dev && cpack -G DEB

# Not part of test: the peer viewer is an optional package.
bench:
	./tools/install-deps --bench
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS) --target bench_reload
	./build/dev/bench/bench_reload $(BENCH_ARGS)

clean:
	rm -rf build
