# One command builds, one runs, one tests. Everything is built into build/bin.
BUILD ?= build
SANITIZE ?=
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)

ifneq ($(SANITIZE),)
BUILD := build-$(SANITIZE)
endif

.PHONY: all build run test serve install bench clean

all: build

build:
	@cmake -S . -B $(BUILD) -DSANITIZE=$(SANITIZE) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/wisp examples/hello.vbs

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

serve: build
	cd examples/site && ../../$(BUILD)/bin/wisp server.vbs

# wisp, the modules, their class-id files and module files, all in PREFIX/bin.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# Script workloads beside Python, Lua and Perl, then the page server under wrk.
# As root, missing tools (wrk, lua5.4) are installed from the Debian archive.
bench: build
	@if [ "$$(id -u)" = 0 ] && command -v apt-get >/dev/null; then \
	  for p in wrk lua5.4; do command -v $$p >/dev/null || { apt-get update -qq >/dev/null; \
	    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$p >/dev/null || echo "could not install $$p"; }; done; fi
	python3 bench/run.py --wisp $(BUILD)/bin/wisp
	python3 bench/server.py --wisp $(BUILD)/bin/wisp

clean:
	rm -rf build build-address build-thread
