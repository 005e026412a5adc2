# `make run` and `make test` set up everything they need on a fresh Debian machine.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all install web build run test clean

all: build

install:
	bash scripts/install.sh

web: install
	npm run build

build: web
	cmake -S . -B $(BUILD) -G Ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/src/lumora

test: build
	bash scripts/test.sh $(BUILD)

clean:
	rm -rf $(BUILD) dist
