# make play  - install what is missing, build the rada program, play the demo tour
# make test  - the same, then build and run every test
# make web   - the core in WebAssembly (build-web/), its tests under node
# make web-demo - the demo tour as a static site for phones (build-web/site/)
# make web-test - the demo site (make web-demo), then the page's tests in headless chromium
# make clang - everything once more with clang, as shared libraries (a build only)
BUILD ?= build
# One job a core, as far as the free memory allows (scripts/build-jobs).
JOBS ?= $(shell bash scripts/build-jobs)
# emscripten's optimizer needs Debian's node modules (acorn).
export NODE_PATH ?= /usr/share/nodejs

.PHONY: deps configure build play test sanitize release fuzz bench web web-demo web-test clang format clean

deps:
	@bash scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRADA_WERROR=ON >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only the program, not every test and benchmark. Without --data-dir the demo plays on a fresh
# data folder of its own (printed at the start), so a save left by an earlier, interrupted run
# cannot resume in the middle of the route.
play: configure
	@cmake --build $(BUILD) -j $(JOBS) --target rada
	@$(BUILD)/rada play

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	@cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRADA_SANITIZE=ON -DRADA_BUILD_BENCH=OFF -DRADA_WERROR=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The tests once more in a Release build, as users build it (optimiser warnings included).
release: deps
	@cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DRADA_BUILD_BENCH=OFF -DRADA_WERROR=ON >/dev/null
	@cmake --build build-release -j $(JOBS)
	@cd build-release && ctest --output-on-failure -j $(JOBS)

# The fuzzing harnesses under libFuzzer in a clang build, each for FUZZ_SECONDS on a copy of its
# corpus (tests/fuzz/corpus/NAME). A crash leaves its input in build-fuzz/crashes/: once fixed, add
# that file to the corpus, where every `make test` replays it.
FUZZ_SECONDS ?= 5
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRADA_FUZZ=ON -DRADA_BUILD_TESTS=OFF -DRADA_BUILD_BENCH=OFF >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzz_scenario fuzz_sound fuzz_calibration fuzz_places
	@bash scripts/run-fuzzers build-fuzz $(FUZZ_SECONDS)

bench: build
	@for b in $(BUILD)/bench/bench_*; do $$b; done

# The core (platform and game) compiled to WebAssembly with Debian's emscripten, and its tests
# run under node. The first build on a machine also builds emscripten's system libraries into
# its cache, once (several minutes).
web: deps
	@emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release -DRADA_WERROR=ON >/dev/null
	@cmake --build build-web -j $(JOBS)
	@cd build-web && ctest --output-on-failure

# The demo tour as a static site for phones: the page, the module, the tour's files, the
# manifest and the offline worker, written by the WebAssembly rada (no native build needed).
web-demo: web
	@build-web/rada web --scene scenes/village build-web/site

# The phone page's tests in headless chromium (web/tests/*.test.mjs) against the built demo site.
web-test: web-demo
	@cd web && node --test tests/

# Every target once more with clang, as shared libraries: code that only one compiler accepts,
# and links that only static libraries hide, fail here. Unoptimised, without debug information,
# to be quick.
clang: deps
	@cmake -S . -B build-clang -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DBUILD_SHARED_LIBS=ON -DRADA_WERROR=ON >/dev/null
	@cmake --build build-clang -j $(JOBS)

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) build-asan build-release build-fuzz build-web build-clang
