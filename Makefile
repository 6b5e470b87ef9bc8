# yf90 top-level commands.  `make run` and `make check` do all the set-up a
# fresh machine needs.
JOBS   ?= $(shell nproc)
BUILD  ?= build
SAN    ?= build-san
CMAKE_FLAGS ?=

.PHONY: all deps build run check check-san bench fuzz fuzz-gen clean

all: build

deps:
	@sh tools/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# The example needs the compiler, the back end, the linker and the
# run-time library only; `make check` builds the tests and the rest.
run: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target compiler
	@rm -rf $(BUILD)/example && mkdir -p $(BUILD)/example && cp examples/hello.f90 $(BUILD)/example/
	@echo "== yf90 -qsource hello.f90"
	@cd $(BUILD)/example && ../yf90 -qsource hello.f90; echo "(exit code $$?)"
	@if [ -f $(BUILD)/example/hello.lst ]; then echo "== hello.lst"; cat $(BUILD)/example/hello.lst; fi
	@if [ -x $(BUILD)/example/hello ]; then echo "== ./hello"; cd $(BUILD)/example && ./hello; fi

check: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure
	$(MAKE) check-san

check-san: | deps
	cmake -S . -B $(SAN) -G Ninja -DYF90_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)
	cmake --build $(SAN) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(SAN) -j $(JOBS) --output-on-failure

bench: build
	@sh tools/bench.sh $(BUILD)

# Mutation fuzzing of whole compiles for FUZZ_SECONDS (ten minutes) with
# the release build and the ASan/UBSan build side by side, each on a seed
# of its own (FUZZ_SEED, FUZZ_SEED + 1), reducing each new failure to a
# short source; the sources of failed compiles go to $(BUILD)/fuzz-failures
# and $(SAN)/fuzz-failures.  The open faults of tests/fuzz/compile_fuzz.known
# are counted without failing the run.  `make check` runs the same fuzzer
# for 15 s.
FUZZ_SECONDS ?= 600
FUZZ_SEED    ?= $(shell date +%s)
FUZZ_JOBS    ?= 2
fuzz: build
	cmake -S . -B $(SAN) -G Ninja -DYF90_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)
	cmake --build $(SAN) -j $(JOBS)
	@rc=0; \
	python3 tests/fuzz/compile_fuzz.py $(BUILD)/yf90 --seconds $(FUZZ_SECONDS) --seed $(FUZZ_SEED) \
	  --jobs $(FUZZ_JOBS) --reduce --max-failures 200 --save $(BUILD)/fuzz-failures \
	  --known-file tests/fuzz/compile_fuzz.known \
	  > $(BUILD)/fuzz.log 2>&1 & p1=$$!; \
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	python3 tests/fuzz/compile_fuzz.py $(SAN)/yf90 --seconds $(FUZZ_SECONDS) --seed $$(($(FUZZ_SEED) + 1)) \
	  --jobs $(FUZZ_JOBS) --reduce --max-failures 200 --memory-mb 0 --timeout 120 \
	  --known-file tests/fuzz/compile_fuzz.known \
	  --save $(SAN)/fuzz-failures > $(SAN)/fuzz.log 2>&1 & p2=$$!; \
	wait $$p1 || rc=1; wait $$p2 || rc=1; \
	echo "== release build ($(BUILD)/fuzz.log)"; sed -n '/compiles of mutated/,$$p' $(BUILD)/fuzz.log; \
	echo "== ASan/UBSan build ($(SAN)/fuzz.log)"; sed -n '/compiles of mutated/,$$p' $(SAN)/fuzz.log; \
	$(MAKE) --no-print-directory fuzz-gen || rc=1; \
	exit $$rc

# Generated programs compared with gfortran's build of them (with the
# unoptimized build where gfortran is absent): NEST_COUNT loop nests at
# every optimizing setting, FORMS_COUNT programs of structures, ENTRY,
# OPTIONAL and automatic dummies, WHERE, bit intrinsics and edit
# descriptors at the default level, -O and -O2.  Programs that differ go
# to $(BUILD)/nest-failures and $(BUILD)/forms-failures with every output.
NEST_COUNT  ?= 5000
FORMS_COUNT ?= 2000
GEN_SEED    ?= 1
fuzz-gen: build
	@rc=0; \
	python3 tests/fuzz/nest_fuzz.py $(BUILD)/yf90 --count $(NEST_COUNT) --seed $(GEN_SEED) --jobs $(JOBS) \
	  --failures $(BUILD)/nest-failures > $(BUILD)/nest.log 2>&1 || rc=1; tail -20 $(BUILD)/nest.log; \
	python3 tests/fuzz/forms_fuzz.py $(BUILD)/yf90 --count $(FORMS_COUNT) --seed $(GEN_SEED) --jobs $(JOBS) \
	  --failures $(BUILD)/forms-failures > $(BUILD)/forms.log 2>&1 || rc=1; tail -20 $(BUILD)/forms.log; \
	exit $$rc

clean:
	rm -rf $(BUILD) $(SAN)
