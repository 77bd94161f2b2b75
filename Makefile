# The two commands of the README. Both install what is missing first.
PRESET ?= release
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)

.PHONY: play test build deps bench bench-slow-sync fuzz fuzz-build fuzz-smoke clean levels-report package web web-deps serve-web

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

# The browser build: build/web holds the page (index.html, brickvolley.js, .wasm, .data). Its libraries are
# built once from Debian's source packages into build/web-deps and reused; serve-web serves the page on
# http://127.0.0.1:$(WEB_PORT)/.
WEB_PORT ?= 8022
# emcc's optimizer needs Debian's acorn, which lives outside node's own search path.
WEB_ENV := NODE_PATH=/usr/share/nodejs
web-deps: deps
	@scripts/install-web-deps
	@JOBS=$(JOBS) scripts/build-web-deps

web: web-deps
	@$(WEB_ENV) cmake --preset web > /dev/null
	@$(WEB_ENV) cmake --build build/web-build -j $(JOBS)

serve-web: web
	/usr/bin/python3 scripts/serve-web --port $(WEB_PORT) build/web

clean:
	rm -rf build
