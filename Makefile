# Two entry points: `make run` plays the game, `make test` runs every test suite.
# Both install what is missing first (scripts/setup.sh) and are quiet when nothing is.
SHELL := /bin/bash
BUILD := build
NATIVE := $(BUILD)/native
CMAKE_FLAGS := -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(if $(CI),-DZUVRA_WERROR=ON,)

.PHONY: run test setup page shipped-page program native install serve bench fuzz structure clean

setup:
	@bash scripts/setup.sh

# The page as shipped (empty deployment settings) and the page the tests use (servers on 127.0.0.1).
# READABLE=1 builds both with readable scripts and style sheets, for debugging.
PAGE_FLAGS := $(if $(READABLE),--readable,)
shipped-page: setup
	@node tools/build-page.mjs $(PAGE_FLAGS) --out dist/index.html --names $(BUILD)/page-names.json --short-names $(BUILD)/page-short-names.json
page: shipped-page
	@node tools/build-page.mjs $(PAGE_FLAGS) --settings config/settings.test.json --out $(BUILD)/page-test/index.html

# What a player runs: the shipped page packed into the desktop program, and nothing else. The
# test programs, benches and their helpers are many times that work: `make native` builds them.
configure = cmake -S . -B $(NATIVE) $(CMAKE_FLAGS) >/dev/null
program: shipped-page
	@if [ -f CMakeLists.txt ]; then $(configure) && cmake --build $(NATIVE) --target zuvra -- --quiet; fi

native: page
	@if [ -f CMakeLists.txt ]; then $(configure) && cmake --build $(NATIVE) -- --quiet; fi

# The program, its desktop entry and its icons under PREFIX (default /usr/local; PREFIX=~/.local
# for one user).
PREFIX ?= /usr/local
install: program
	@cmake --install $(NATIVE) --prefix $(PREFIX) --strip

run: program
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ] && [ -x $(NATIVE)/zuvra ]; then \
	  exec $(NATIVE)/zuvra; \
	else \
	  echo "No display here: serving the game page on http://127.0.0.1:8080/ for a browser (Ctrl+C stops)."; \
	  exec node tools/serve.mjs dist/index.html 8080; \
	fi

serve: page
	@node tools/serve.mjs dist/index.html 8080

test: native
	@bash scripts/test-all.sh

# Not part of `make test`: each harness under libFuzzer for FUZZ_TIME seconds (FUZZ_TARGETS: some).
FUZZ_TIME ?= 60
FUZZ_TARGETS ?=
fuzz: page
	@bash scripts/fuzz.sh $(FUZZ_TIME) $(FUZZ_TARGETS)

bench: native
	@for b in bench/*/run; do echo "== $$b"; bash $$b || exit 1; done

# Not part of `make test`: who writes the shared state, MODE tests, the board's outside names, long
# files, folder cycles, the folders' layers and every use that goes up them, read from the page's
# syntax trees (tools/page-structure.mjs; the build refuses a use that goes up unallowed), and the
# guards, empty catches and safe-call wrappers (tools/page-failures.mjs).
structure:
	@node tools/page-structure.mjs

clean:
	rm -rf $(BUILD) dist
