# The two commands: `make demo` and `make test`. Both install what is missing first.
.PHONY: deps native win32 sanitize fuzz-build fuzz-check fuzz demo test clean

NATIVE := build/native
WIN32DIR := build/win32
PANELHOST := $(NATIVE)/tools/panelhost/panelhost

deps:
	@scripts/install-deps.sh

native: deps
	cmake --preset native >/dev/null
	cmake --build --preset native

# The Win32 tree takes the artwork the native build drew (it runs no generators).
win32: native
	cmake --preset win32 >/dev/null
	cmake --build --preset win32

# Every test of the native tree, built and run once more with the address and undefined-behaviour
# sanitizers; the first report of either stops the test that made it (build/sanitize).
sanitize: deps
	cmake --preset sanitize >/dev/null
	cmake --build --preset sanitize
	ctest --preset sanitize

# The libFuzzer targets (tests/fuzz), in their own clang tree (build/fuzz). They load the native
# build's modules. fuzz-check runs each for FUZZ_SECONDS (make test does); make fuzz runs each
# for SECONDS with a new random seed every time.
FUZZ_SECONDS ?= 20
SECONDS ?= 600
fuzz-build: native
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz

fuzz-check: fuzz-build
	FUZZ_SECONDS=$(FUZZ_SECONDS) ctest --preset fuzz -j2

fuzz: fuzz-build
	FUZZ_SECONDS=$(SECONDS) FUZZ_SEED=0 ctest --preset fuzz -j2 --timeout $$(( $(SECONDS) + 600 ))

demo: native
	@scripts/demo.sh $(PANELHOST) $(NATIVE)/modules out

# Configuring the native tree again now that build/win32 exists registers the Win32 checks
# (tests/win32: the DLLs' exports and imports, both hosts compared under Wine, bad modules).
# Then the fuzz targets for a bounded time, and every test again under the sanitizers.
test: win32
	cmake --preset native >/dev/null
	ctest --preset native
	$(MAKE) --no-print-directory fuzz-check
	$(MAKE) --no-print-directory sanitize

clean:
	rm -rf build out
