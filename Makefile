# Quick start:
#   make run    installs missing packages, builds and starts the viewer
#   make test   installs missing packages, builds and runs every test,
#               also in a build with AddressSanitizer and UndefinedBehaviorSanitizer

JOBS ?= $(shell nproc)

.PHONY: run test deps build build-asan test-dev test-asan clean

run: build
	./build/dev/app/vemtra

test: test-dev test-asan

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

clean:
	rm -rf build
