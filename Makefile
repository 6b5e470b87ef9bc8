# yf90 top-level commands.  `make run` and `make check` do all the set-up a
# fresh machine needs.
JOBS   ?= $(shell nproc)
BUILD  ?= build
SAN    ?= build-san
CMAKE_FLAGS ?=

.PHONY: all deps build run check check-san bench clean

all: build

deps:
	@sh tools/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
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

clean:
	rm -rf $(BUILD) $(SAN)
