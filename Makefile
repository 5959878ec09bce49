# Thin wrapper over CMake. `make run` builds and starts the workbench, `make test` builds and
# runs every test, `make bench` builds and runs the benchmarks and prints their figures. All
# install missing Debian packages first and rebuild only what changed.
BUILD    ?= build
JOBS     ?= $(shell nproc)
CMAKE_ARGS ?=

.PHONY: all deps configure build run test bench install package clean sanitize fuzz soak soak-live

all: build

deps:
	@scripts/deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: configure
	cmake --build $(BUILD) -j $(JOBS) --target scopebench
	$(BUILD)/app/scopebench

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Its own build folder (build-bench), so the figures come from the same flags every time.
bench:
	@JOBS=$(JOBS) scripts/bench.sh

# The tests under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan), and the picture
# loaders' fuzzers (build-fuzz, clang) for FUZZ_SECONDS each.
FUZZ_SECONDS ?= 600
sanitize:
	JOBS=$(JOBS) scripts/sanitize.sh

fuzz:
	JOBS=$(JOBS) scripts/fuzz.sh $(FUZZ_SECONDS)

# The workbench's long run by hand: SCOPEBENCH_SOAK_TICKS ticks per indicator kind (1,000,000
# unless set); `make test` runs a shorter one.
soak:
	@BUILD=$(BUILD) JOBS=$(JOBS) scripts/soak.sh

# The panel program under faults by hand (scripts/soak-live.sh) for SOAK_LIVE_SECONDS, 30 minutes
# unless set; CI runs it for a minute.
SOAK_LIVE_SECONDS ?= 1800
soak-live:
	@BUILD=$(BUILD) JOBS=$(JOBS) scripts/soak-live.sh $(SOAK_LIVE_SECONDS)

install: build
	cmake --install $(BUILD) --prefix $(or $(PREFIX),/usr/local)

# The Debian packages (scopebench and scopebench-dev) in $(BUILD).
package: configure
	cmake --build $(BUILD) -j $(JOBS) --target package

clean:
	rm -rf $(BUILD)
