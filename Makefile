# One command builds, one runs, one tests. Everything is built into build/bin.
BUILD ?= build
SANITIZE ?=
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)

ifneq ($(SANITIZE),)
BUILD := build-$(SANITIZE)
endif

.PHONY: all build programs run test serve site-test install bench bench-count clean fuzz fuzz-build soak
MAKEFLAGS += --no-print-directory

all: build

# Builds are quiet: a line per target done, and any warning. V=1 shows the
# configuration and every command. (The per-file messages stay off either
# way: switching them in the configuration relinks everything.)
V ?=
ifeq ($(V),1)
QUIET :=
VERBOSE := --verbose
else
QUIET := >/dev/null
VERBOSE :=
endif

# The tools to check first (cmake/need.sh): "build", or "test" when the
# tests are wanted too. Without GoogleTest or Python 3 the configuration
# leaves the tests out, so that wisp still builds; `make test` insists.
NEED = build
TESTS_CONFIGURED = grep -qx 'WISP_TESTS:INTERNAL=ON' $(BUILD)/CMakeCache.txt \
  || { echo "test: CMake found no GoogleTest or Python 3 (see $(BUILD)/CMakeCache.txt)"; exit 1; }

# $(call compile,TARGETS): checks the tools, configures $(BUILD) and builds
# TARGETS (everything when empty).
define compile
	@sh cmake/need.sh $(NEED)
	@cmake -S . -B $(BUILD) -DSANITIZE=$(SANITIZE) -DCMAKE_RULE_MESSAGES=OFF $(QUIET)
	$(if $(filter test,$(NEED)),@$(TESTS_CONFIGURED))
	@cmake --build $(BUILD) -j $(JOBS) $(VERBOSE) $(if $(1),--target $(1))
endef

# BUILD_TARGETS narrows the build to some targets (all when empty).
BUILD_TARGETS ?=
build:
	$(call compile,$(BUILD_TARGETS))

# wisp and the modules it loads, with their class-id and module files: what
# running scripts takes (the `programs` target of CMakeLists.txt).
programs:
	$(call compile,programs)

run: programs
	$(BUILD)/bin/wisp examples/hello.vbs

# CTEST_ARGS narrows a run, for example CTEST_ARGS="-L 'transport|server'".
CTEST_ARGS ?=
test: NEED = test
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)

# libFuzzer targets, built with clang into their own folder with the address
# and undefined-behaviour sanitizers, each run FUZZ_SECONDS seconds,
# FUZZ_JOBS at a time. Findings land in build-fuzz/findings/<target>/.
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1
FUZZ_BUILD ?= build-fuzz
FUZZ_NAMES := compile run http_head ws_frame json dates page request_data target regexp
fuzz-build:
	@echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
	  | clang++ -x c++ -fsanitize=fuzzer - -o /dev/null 2>/dev/null \
	  || { [ "$$(id -u)" = 0 ] && apt-get install -y clang libclang-rt-14-dev >/dev/null; } \
	  || { echo "fuzz: clang with libFuzzer is missing (apt-get install clang)"; exit 1; }
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DSANITIZE=address -DFUZZ=ON -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_NAMES))

fuzz: fuzz-build
	fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_JOBS)

# The load and fault tests in full (make test runs their short version), then
# SOAK_SECONDS of mixed load printing the server's resident size every 5 s.
SOAK_SECONDS ?= 120
soak: build
	$(call install_missing,wrk:wrk)
	WISP_BIN=$(CURDIR)/$(BUILD)/bin SOAK=1 python3 -W ignore::ResourceWarning tests/fault/fault_test.py
	python3 bench/server.py --wisp $(BUILD)/bin/wisp --no-rates --soak $(SOAK_SECONDS)

# PORT=N serves on port N instead of 8000.
PORT ?=
serve: programs
	cd examples/site && ../../$(BUILD)/bin/wisp server.vbs $(if $(PORT),/port:$(PORT))

# The example site in headless Chromium (installed from the Debian archive
# as root when missing; skipped otherwise). Not part of `make test`.
site-test: programs
	WISP_BIN=$(CURDIR)/$(BUILD)/bin python3 -W ignore::ResourceWarning tests/server/site_test.py

# wisp, the modules, their class-id files and module files, all in PREFIX/bin.
install: programs
	cmake --install $(BUILD) --prefix $(PREFIX)

# $(call install_missing,COMMAND:PACKAGE ...): as root, each package whose
# command is missing is installed from the Debian archive.
define install_missing
	@if [ "$$(id -u)" = 0 ] && command -v apt-get >/dev/null; then updated=; \
	  for cp in $(1); do command -v $${cp%%:*} >/dev/null && continue; \
	    [ -n "$$updated" ] || { apt-get update -qq >/dev/null; updated=1; }; \
	    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $${cp#*:} >/dev/null \
	      || echo "could not install $${cp#*:}"; done; fi
endef

# Script workloads beside Python, Lua and Perl, then the page server under wrk
# beside nginx (static files) and PHP's built-in server (a script page).
bench: build
	$(call install_missing,wrk:wrk lua5.4:lua5.4 nginx:nginx php:php-cli)
	python3 bench/run.py --wisp $(BUILD)/bin/wisp
	python3 bench/server.py --wisp $(BUILD)/bin/wisp
	python3 bench/data.py --wisp $(BUILD)/bin/wisp

# The script workloads, scaled down, under callgrind: instructions per run and
# per unit of work beside Python, Lua and Perl (repeatable on a busy machine).
bench-count: programs
	$(call install_missing,valgrind:valgrind lua5.4:lua5.4)
	python3 bench/run.py --callgrind --wisp $(BUILD)/bin/wisp

clean:
	rm -rf build build-address build-thread build-fuzz
