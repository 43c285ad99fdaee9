# The two everyday commands are `make run` and `make test`; both install what is missing first.
BUILD    ?= build
TYPE     ?= RelWithDebInfo
JOBS     ?= $(shell nproc)
SANITIZE ?= OFF
CMAKE_FLAGS ?=

.PHONY: all deps configure build test run bench bench-build fuzz clean format format-check naming-check

all: build

deps:
	@./tools/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(TYPE) -DTALLIVO_SANITIZE=$(SANITIZE) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

# Only what runs: the program and the widget program (their resources are linked beside them).
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target tallivo_programs
	@exec $(BUILD)/app/tallivo $(ARGS)

# Builds the benchmarks in BUILD without running them (CI does, so they keep compiling).
bench-build: build
	@cmake --build $(BUILD) -j $(JOBS) --target tallivo_bench

bench: CMAKE_FLAGS += -DTALLIVO_BENCH=ON
bench: TYPE = Release
bench: BUILD = build-bench
bench: bench-build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b --benchmark_min_time=0.05 || exit 1; done

# Short bounded fuzzing runs of every libFuzzer target (clang), each started from its seeds in
# fuzz/seeds/<target>. An input slower than FUZZ_TIMEOUT seconds is reported as a failure; the
# length limit leaves room for the deep-nesting regression seeds.
FUZZ_SECONDS ?= 20
FUZZ_TIMEOUT ?= 5
FUZZ_MAX_LEN ?= 2097152
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTALLIVO_FUZZ=ON -DTALLIVO_BENCH=OFF >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target tallivo_fuzzers
	@mkdir -p build-fuzz/corpus
	@for f in build-fuzz/fuzz/*_fuzz; do n=$$(basename $$f); mkdir -p build-fuzz/corpus/$$n; \
	  if [ ! -d fuzz/seeds/$$n ]; then echo "fuzz: no seeds in fuzz/seeds/$$n" >&2; exit 1; fi; \
	  echo "== $$n"; $$f -max_total_time=$(FUZZ_SECONDS) -timeout=$(FUZZ_TIMEOUT) \
	  -max_len=$(FUZZ_MAX_LEN) -rss_limit_mb=2048 build-fuzz/corpus/$$n fuzz/seeds/$$n || exit 1; \
	done

# The sources against .clang-format: every file, or CHANGED=1 for the files changed since main.
format-check: deps
	@./tools/format-check $(if $(CHANGED),--changed)
format: deps
	@./tools/format-check --fix $(if $(CHANGED),--changed)

# The naming rules of .clang-tidy over the product's sources, with BUILD's compile commands.
naming-check: configure
	@JOBS=$(JOBS) ./tools/naming-check $(BUILD)

clean:
	@rm -rf build build-asan build-bench build-fuzz
