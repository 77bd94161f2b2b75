# The two commands of the README. Both install what is missing first.
PRESET ?= release
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)

.PHONY: play test build deps bench clean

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

clean:
	rm -rf build
