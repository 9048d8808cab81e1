# Two commands for a new player or developer:
#   make run    installs what the game needs, builds it and plays (headless: a short demo and a screenshot)
#   make test   installs what building and testing need, builds and runs the whole suite
# and for developers: make bench, make sanitize, make fuzz, make assets, make replays, make replays-fma.

BUILD      ?= build
JOBS       ?= $(shell nproc)
# A virtual display for one build folder, its authority file kept in that folder. -noreset: by
# default the server resets whenever its last client leaves and refuses the connections that
# arrive meanwhile, which short test processes opening one window after another hit.
xvfb = xvfb-run -a -f $(abspath $(1))/xauthority -s "-screen 0 1280x720x24 -noreset"
SCREENSHOT ?= $(CURDIR)/$(BUILD)/quorvel-screenshot.png
HEADLESS_FRAMES ?= 300
FUZZ_RUNS  ?= 200000
# make install: the game (stripped of its debugging information), its data, desktop entry, icon
# and manual page under DESTDIR/PREFIX.
PREFIX     ?= /usr/local
DESTDIR    ?=

.PHONY: all deps build run test install bench sanitize fuzz assets replays replays-fma clean

all: build

deps:
	@sh tools/install-deps.sh

$(BUILD)/Makefile: CMakeLists.txt
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
	cmake --build $(BUILD) -j$(JOBS)

run: build
	@if [ -n "$$DISPLAY" ]; then \
		./$(BUILD)/quorvel; \
	else \
		echo "No display found: the computer plays $(HEADLESS_FRAMES) frames of a demo on a virtual display without sound, screenshot at $(SCREENSHOT)"; \
		ALSOFT_DRIVERS=null $(call xvfb,$(BUILD)) ./$(BUILD)/quorvel --seats cccc --frames $(HEADLESS_FRAMES) --screenshot $(SCREENSHOT); \
	fi

test: build
	cd $(BUILD) && ALSOFT_DRIVERS=null $(call xvfb,$(BUILD)) ctest --output-on-failure -j$(JOBS)

# Records the reference replays in tests/replay/reference/ again, after a rule changed on purpose.
replays: build
	ALSOFT_DRIVERS=null $(call xvfb,$(BUILD)) ./$(BUILD)/tests/replay/record_reference_replays

# Builds the game for a processor with fused multiply-add (x86-64-v3) at -O3 and plays every
# committed replay with it: the arithmetic must not depend on the instruction set. Skipped where
# the processor cannot run such a build.
replays-fma: deps
	@if ! grep -qw fma /proc/cpuinfo || ! grep -qw avx2 /proc/cpuinfo; then \
		echo "replays-fma: this processor has no FMA and AVX2, skipped"; exit 0; fi; \
	cmake -S . -B $(BUILD)-fma -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="-march=x86-64-v3 -O3" -DQUORVEL_TESTS=OFF > /dev/null && \
	cmake --build $(BUILD)-fma -j$(JOBS) --target quorvel && \
	ALSOFT_DRIVERS=null $(call xvfb,$(BUILD)-fma) sh tools/replay-all.sh ./$(BUILD)-fma/quorvel

install: build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX) --strip

bench: deps
	@cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BENCH=ON -DQUORVEL_TESTS=OFF > /dev/null
	cmake --build $(BUILD)-bench -j$(JOBS)
	ALSOFT_DRIVERS=null $(call xvfb,$(BUILD)-bench) sh bench/run.sh $(BUILD)-bench

sanitize: deps
	@cmake -S . -B $(BUILD)-sanitize -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_SANITIZE=ON > /dev/null
	cmake --build $(BUILD)-sanitize -j$(JOBS)
	cd $(BUILD)-sanitize && ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0 $(call xvfb,$(BUILD)-sanitize) ctest --output-on-failure -j$(JOBS)

fuzz:
	@sh tools/install-deps.sh --fuzz
	@cmake -S . -B $(BUILD)-fuzz -DCMAKE_CXX_COMPILER=clang++ -DQUORVEL_FUZZ=ON -DQUORVEL_TESTS=OFF > /dev/null
	cmake --build $(BUILD)-fuzz -j$(JOBS) --target quorvel_fuzzers
	sh tests/fuzz/run.sh $(BUILD)-fuzz $(FUZZ_RUNS)

assets:
	@sh tools/install-deps.sh --tools
	/usr/bin/python3 tools/make_level.py
	cmake -S . -B $(BUILD) > /dev/null && cmake --build $(BUILD) -j$(JOBS) --target quorvel_import_level
	./$(BUILD)/quorvel_import_level
	/usr/bin/python3 tools/make_arenas.py
	for arena in Quorvel/Arenas/*/; do ./$(BUILD)/quorvel_import_level $$arena || exit 1; done
	/usr/bin/python3 tools/make_textures.py
	sh tools/make_sounds.sh
	sh tools/make_icon.sh

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-sanitize $(BUILD)-fuzz $(BUILD)-fma
