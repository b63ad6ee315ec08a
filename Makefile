# The two commands: `make demo` and `make test`. `make` alone lists every target. Both install
# what is missing first (scripts/install-deps.sh). The trees are built with Ninja from the CMake
# presets (CMakePresets.json), one folder each under build/.
.PHONY: help deps native win32 sanitize fuzz-build fuzz-check fuzz demo test package soak bench clean
.DEFAULT_GOAL := help

NATIVE := build/native
PANELHOST := $(NATIVE)/tools/panelhost/panelhost

help:
	@echo "Panel gauges: four gauge modules and the panel host that runs them."
	@echo
	@echo "  make demo      build the host and the modules, fly the demo flight and record it"
	@echo "                 (video, animated picture, sound, key frames, log), and run every"
	@echo "                 gauge's demo script, into out/"
	@echo "  make test      build the Linux and the Win32 form of everything and run every test"
	@echo
	@echo "Other targets:"
	@echo "  make native    build the Linux tree (build/native): host, modules, tests"
	@echo "  make win32     build the Win32 tree (build/win32): the module DLLs, panelhost.exe"
	@echo "  make package   the Debian package and the Win32 zip (build/*/packages/)"
	@echo "  make sanitize  every native test built and run with the address and UB sanitizers"
	@echo "  make fuzz      every fuzz target for SECONDS (600) each; make fuzz-check: 20 s each"
	@echo "  make soak      a million random steps against every gauge, memory checked flat"
	@echo "  make bench     the frame benchmark: our drawing against pixman's, in one run; and a"
	@echo "                 ten-minute flight of the demo panel"
	@echo "  make deps      install the Debian packages the build needs (as root)"
	@echo "  make clean     remove build/ and out/"

deps:
	@scripts/install-deps.sh

native: deps
	@scripts/configure.sh native
	@cmake --build --preset native

# The Win32 tree takes the artwork and docs the native build drew (it runs no build tools).
win32: native
	@scripts/configure.sh win32
	@cmake --build --preset win32

# Every test of the native tree, built and run once more with the address and undefined-behaviour
# sanitizers; the first report of either stops the test that made it (build/sanitize).
sanitize: deps
	@scripts/configure.sh sanitize
	@cmake --build --preset sanitize
	@ctest --preset sanitize

# The libFuzzer targets (tests/fuzz), in their own clang tree (build/fuzz). They load the native
# build's modules. fuzz-check runs each for FUZZ_SECONDS (make test does); make fuzz runs each
# for SECONDS with a new random seed every time.
FUZZ_SECONDS ?= 20
SECONDS ?= 600
fuzz-build: native
	@scripts/configure.sh fuzz
	@cmake --build --preset fuzz

fuzz-check: fuzz-build
	@FUZZ_SECONDS=$(FUZZ_SECONDS) ctest --preset fuzz -j2

fuzz: fuzz-build
	@FUZZ_SECONDS=$(SECONDS) FUZZ_SEED=0 ctest --preset fuzz -j2 --timeout $$(( $(SECONDS) + 600 ))

# The frame benchmark: the navigation display drawn by the host and by pixman in one run, with
# the figures and their ratios summed up at the end. Repetitions run interleaved and the summary
# takes their medians, which keeps a busy machine's noise out of the ratios. Then the flight
# benchmark: a ten-minute flight of the demo panel, with and without drawing.
bench: deps
	@scripts/configure.sh native
	@cmake --build --preset native --target frame_bench flight_bench
	@$(NATIVE)/bench/frame_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
		--benchmark_min_time=0.2 --benchmark_report_aggregates_only=true
	@$(NATIVE)/bench/flight/flight_bench

# Only what the demo runs: panelhost, the delivered modules with their artwork, the panel pictures.
demo: deps
	@scripts/configure.sh native
	@cmake --build --preset native --target panelhost gauge_modules panel_pictures
	@scripts/demo.sh $(PANELHOST) $(NATIVE)/modules out

# Configuring the native tree again now that build/win32 exists registers the Win32 checks
# (tests/win32: the DLLs' exports, imports and versions, both hosts compared under Wine, bad
# modules). Then the fuzz targets for a bounded time, and every test again under the sanitizers.
test: win32
	@scripts/configure.sh native --again
	@ctest --preset native
	@$(MAKE) --no-print-directory fuzz-check
	@$(MAKE) --no-print-directory sanitize

SOAK_STEPS ?= 1000000
soak: deps
	@scripts/configure.sh native
	@cmake --build --preset native --target soak
	@$(NATIVE)/tests/soak/soak $(NATIVE)/modules $(SOAK_STEPS)

package: win32
	@scripts/package.sh

clean:
	rm -rf build out
