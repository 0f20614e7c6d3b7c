# The two set-up commands of the README, plus a few conveniences for developers.
#   make run   installs what is missing, builds, and runs the bundled demo game
#   make test  installs what is missing, builds with the sanitizers, and runs every test
JOBS ?= 2
BUILD_RUN  := build/release
BUILD_TEST := build/test
BUILD_BENCH := build/bench
DEMO := games/demo

# Developers with ccache get it as the compiler launcher; a machine without it builds as usual.
CCACHE := $(shell command -v ccache 2>/dev/null)
CMAKE_LAUNCHER := $(if $(CCACHE),-DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE) -DCMAKE_C_COMPILER_LAUNCHER=$(CCACHE))

export ASAN_OPTIONS := detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS := print_stacktrace=1:halt_on_error=1

.PHONY: run test deps build-run build-test bench fuzz clean

deps:
	@scripts/install-deps

build-run: deps
	@cmake -S . -B $(BUILD_RUN) -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF $(CMAKE_LAUNCHER) >/dev/null
	@cmake --build $(BUILD_RUN) -j $(JOBS)

run: build-run
	@scripts/run-demo $(BUILD_RUN)/src/shell/velmora $(DEMO)

build-test: deps
	@cmake -S . -B $(BUILD_TEST) -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON $(CMAKE_LAUNCHER) >/dev/null
	@cmake --build $(BUILD_TEST) -j $(JOBS)

test: build-test
	@cd $(BUILD_TEST) && ctest --output-on-failure -j $(JOBS)

bench: deps
	@cmake -S . -B $(BUILD_BENCH) -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_BENCH=ON $(CMAKE_LAUNCHER) >/dev/null
	@cmake --build $(BUILD_BENCH) -j $(JOBS)
	@scripts/run-benchmarks $(BUILD_BENCH)

fuzz: deps
	@scripts/fuzz

clean:
	rm -rf build
