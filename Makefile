# `make run`, `make test` and `make check` set up everything they need on a fresh Debian machine.
BUILD ?= build
JOBS ?= $(shell nproc)

# Every tracked C++ file but the test corpora and fuzz seeds, which are data.
CXX_FILES = $(shell git ls-files '*.cpp' '*.hpp' '*.h' '*.c' '*.cc' \
	':!:tests/quicklook/fuzz-seeds/**' ':!:bench/quicklook/corpus/**' ':!:bench/data/**')

.PHONY: all deps web build compile run test unit check clean install uninstall

all: build

# What the build, the app and the tests need from Debian and npm.
deps:
	bash scripts/install.sh

web: deps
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
	cmake --build $(RELEASE) -j $(JOBS) --target lumora lumora-qlpreview
	$(RELEASE)/src/lumora

test: build
	bash scripts/test.sh $(BUILD)

# The fast loop: the web layer's and the back end's unit tests, no install step, no desktop or
# browser tests.
unit: compile
	npx vitest run
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure --timeout 120

check: deps
	npm run format:check
	@echo 'clang-format --dry-run --Werror: $(words $(CXX_FILES)) tracked C++ files'
	@clang-format --dry-run --Werror $(CXX_FILES)
	npm run typecheck
	npm run lint

clean:
	rm -rf $(BUILD) dist

# The built program into PREFIX, where the desktop's application menu finds it; `make install`
# builds nothing, so run `make build` (or `make compile`) first.
PREFIX ?= $(HOME)/.local
APP_ID = com.torvinkestly.lumora
LIBDIR = $(PREFIX)/lib/lumora
BINDIR = $(PREFIX)/bin
APPSDIR = $(PREFIX)/share/applications
ICONDIR = $(PREFIX)/share/icons/hicolor
HELPERS = lumora-qlpreview
# The voice's runtime library, from npm's onnxruntime-node; the program looks for it beside itself.
ONNXRUNTIME = node_modules/onnxruntime-node/bin/napi-v6/linux/x64/libonnxruntime.so.1
ICON_SIZES = 32x32:32x32.png 128x128:128x128.png 256x256:128x128@2x.png

install:
	@test -x $(BUILD)/src/lumora || { echo "install: $(BUILD)/src/lumora is not built; run make build first"; exit 1; }
	install -d $(LIBDIR) $(BINDIR) $(APPSDIR)
	install -m 755 $(BUILD)/src/lumora $(addprefix $(BUILD)/src/,$(HELPERS)) $(LIBDIR)/
	@if test -f $(ONNXRUNTIME); then install -m 644 $(ONNXRUNTIME) $(LIBDIR)/; \
	 else echo "install: $(ONNXRUNTIME) is missing; the voice will say it could not load"; fi
	ln -sfn ../lib/lumora/lumora $(BINDIR)/lumora
	sed 's|@BINDIR@|$(BINDIR)|' config/$(APP_ID).desktop.in > $(APPSDIR)/$(APP_ID).desktop
	chmod 644 $(APPSDIR)/$(APP_ID).desktop
	@for pair in $(ICON_SIZES); do \
	  size=$${pair%%:*}; file=$${pair#*:}; \
	  install -D -m 644 config/icons/$$file $(ICONDIR)/$$size/apps/$(APP_ID).png || exit 1; \
	done
	-update-desktop-database -q $(APPSDIR) 2>/dev/null
	-touch $(ICONDIR)

uninstall:
	rm -f $(BINDIR)/lumora $(APPSDIR)/$(APP_ID).desktop
	rm -f $(addprefix $(LIBDIR)/,lumora $(HELPERS) libonnxruntime.so.1)
	-rmdir $(LIBDIR) 2>/dev/null
	@for pair in $(ICON_SIZES); do rm -f $(ICONDIR)/$${pair%%:*}/apps/$(APP_ID).png; done
	-update-desktop-database -q $(APPSDIR) 2>/dev/null
