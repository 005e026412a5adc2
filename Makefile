# `make run`, `make test` and `make check` set up everything they need on a fresh Debian machine.
BUILD ?= build
JOBS ?= $(shell nproc)

# Every tracked C++ file but the test corpora and fuzz seeds, which are data.
CXX_FILES = $(shell git ls-files '*.cpp' '*.hpp' '*.h' '*.c' '*.cc' \
	':!:tests/quicklook/fuzz-seeds/**' ':!:bench/quicklook/corpus/**' ':!:bench/data/**')

.PHONY: all install web build compile run test unit check clean

all: build

install:
	bash scripts/install.sh

web: install
	npm run build

build: web
	cmake -S . -B $(BUILD) -G Ninja
	cmake --build $(BUILD) -j $(JOBS)

# The web layer and the back end from what is already installed.
compile:
	npm run build
	cmake -S . -B $(BUILD) -G Ninja
	cmake --build $(BUILD) -j $(JOBS)

# What a student runs: an optimised build without debug information, in a folder of its own so
# that it never mixes with a developer's build.
RELEASE ?= build-release

run: web
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE) -j $(JOBS) --target lumora
	$(RELEASE)/src/lumora

test: build
	bash scripts/test.sh $(BUILD)

# The fast loop: the web layer's and the back end's unit tests, no install step, no desktop or
# browser tests.
unit: compile
	npx vitest run
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure --timeout 120

check: install
	npm run format:check
	@echo 'clang-format --dry-run --Werror: $(words $(CXX_FILES)) tracked C++ files'
	@clang-format --dry-run --Werror $(CXX_FILES)
	npm run typecheck
	npm run lint

clean:
	rm -rf $(BUILD) dist
