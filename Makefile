# The two commands of the README. Both install what is missing first.
PRESET ?= release
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)

.PHONY: play test build deps bench clean levels-report

deps:
	@scripts/install-deps

build: deps
	@cmake --preset $(PRESET) > /dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

play: build
	$(BUILD_DIR)/brickvolley play

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

bench: build
	$(BUILD_DIR)/bench/brickvolley_bench

# The full proof of the level set: every level played by the auto-player and both blind baselines,
# PROOF_JOBS processes at once; writes data/levels-report.md and docs/levels-difficulty.png and fails
# when a promise of the set does not hold.
PROOF_JOBS ?= 6
levels-report: build
	/usr/bin/python3 tools/levels_report.py --binary $(BUILD_DIR)/brickvolley --jobs $(PROOF_JOBS)

clean:
	rm -rf build
