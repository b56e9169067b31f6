# One command builds, one runs, one tests. Everything is built into build/bin.
BUILD ?= build
SANITIZE ?=
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)

ifneq ($(SANITIZE),)
BUILD := build-$(SANITIZE)
endif

.PHONY: all build run test serve install clean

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

clean:
	rm -rf build build-address build-thread
