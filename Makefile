# The two commands of the README. Both install what is missing first.
PRESET ?= release
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)

.PHONY: play test build deps bench bench-slow-sync fuzz fuzz-build fuzz-smoke clean levels-report package

deps:
	@scripts/install-deps

build: deps
	@cmake --preset $(PRESET) > /dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

play: build
	$(BUILD_DIR)/brickvolley play

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# A Debian package of the release build (build/release/brickvolley_<version>_amd64.deb), with lintian's word on it.
package: build
	@cd $(BUILD_DIR) && cpack -G DEB
	@lintian $(BUILD_DIR)/brickvolley_*_amd64.deb

bench: build
	$(BUILD_DIR)/bench/brickvolley_bench

# A level of ten board steps on a disk whose syncs take 50 ms longer, against the same without (JSON).
bench-slow-sync: build
	/usr/bin/python3 bench/slow_sync.py --binary $(BUILD_DIR)/brickvolley \
	  --shim $(BUILD_DIR)/bench/libbrickvolley_slow_sync.so

# The full proof of the level set: every level played by the auto-player, the human player and both blind baselines,
# PROOF_JOBS processes at once; writes data/levels-report.md and docs/levels-difficulty.png and fails
# when a promise of the set does not hold.
PROOF_JOBS ?= 6
levels-report: build
	/usr/bin/python3 tools/levels_report.py --binary $(BUILD_DIR)/brickvolley --jobs $(PROOF_JOBS)

# Each fuzz target for FUZZ_SECONDS (see fuzz/CMakeLists.txt for the list);
# fuzz-smoke is the CI's short check: the seed corpus and a few hundred inputs.
# The fuzz build is clang's: it compiles the tests too, so both compilers see every file.
FUZZ_SECONDS ?= 120
fuzz-build: deps
	@cmake --preset fuzz $(CMAKE_ARGS) > /dev/null
	@cmake --build build/fuzz -j $(JOBS)

fuzz: fuzz-build
	@scripts/run-fuzzers $(FUZZ_SECONDS)

fuzz-smoke: fuzz-build
	@scripts/run-fuzzers --smoke

clean:
	rm -rf build
