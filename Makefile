# The two commands of the README: `make run` and `make test`. Both set everything up first.
# `make test-sanitize` builds and tests under AddressSanitizer and UndefinedBehaviorSanitizer in
# its own folder; `make docs` regenerates the API reference, the editor stub and the luacheck
# standard from docs/api/*.lua.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc)
# The compiler cache (installed with the other packages): a second build of the same sources, in
# this folder or another clone, takes a fraction of the first. Paths are taken relative to the
# clone so that clones share the cache.
ifneq ($(shell command -v ccache),)
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true
COMPILER_CACHE := -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
endif

.PHONY: deps build run test build-sanitize test-sanitize docs bench clean format new-game

deps:
	scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(COMPILER_CACHE)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	scripts/run-demo.sh $(BUILD)

test: build
	cd $(BUILD) && ctest --output-on-failure -j 1

# A new game folder that runs at once: make new-game DIR=path/to/mygame
new-game: build
	@test -n "$(DIR)" || { echo "usage: make new-game DIR=path/to/mygame"; exit 2; }
	tools/new-game.sh "$(DIR)" $(BUILD)

build-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVIK_SANITIZE=ON $(COMPILER_CACHE)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)

test-sanitize: build-sanitize
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -j 1

docs: deps
	lua5.1 tools/apidoc/generate.lua docs docs/api/*.lua

bench: build
	@for b in $(BUILD)/bench_*; do echo "== $$b"; $$b; done

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(STATIC_BUILD) $(DIST)

# Players' packages: `make dist GAME=path/to/mygame` packs that game (default: the demo) for every
# system into $(DIST)/, each named after the game: the Linux tarball (`make dist-linux`, the
# engine linked statically in $(STATIC_BUILD)), the Windows zip (`make dist-windows`) and the web
# page (`make dist-web`, copied beside them). `make dist-kit` packs the game
# maker's kit: the docs, the editor stub, the lint standard, tovik-test and tovik-data for Linux
# and Windows.
DIST ?= dist
STATIC_BUILD ?= build-dist
VERSION := $(shell sed -n 's/.*engineVersion = "\([^"]*\)".*/\1/p' src/engine/Game.h)
DIST_GAME = $(or $(GAME),game)
DIST_SYSTEMS := linux windows web-package
.PHONY: dist dist-linux dist-windows dist-web-package dist-kit build-static
dist: $(addprefix dist-,$(DIST_SYSTEMS))

build-static: deps
	prefix=$$(scripts/linux/build-deps.sh) && \
	cmake -S . -B $(STATIC_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(COMPILER_CACHE) -DTOVIK_LINUX_PREFIX=$$prefix
	cmake --build $(STATIC_BUILD) -j $(JOBS) --target tovik game_folder tovik-data tovik-test

dist-linux: build-static
	bash scripts/make-dist.sh . $(DIST) $(VERSION) $(STATIC_BUILD) "$(DIST_GAME)"

dist-windows: build-windows
	bash scripts/windows/make-dist.sh . $(DIST) $(VERSION) $(WINDOWS_BUILD) "$(DIST_GAME)"

# The web page joins the other packages: `make dist-web` writes it into $(WEB_BUILD)/dist, and
# `make dist` writes it beside the tarball and the zip, named after the game as they are.
dist-web-package: build-web
	scripts/web/make-page.sh $(WEB_BUILD) "$(WEB_GAME)" $(DIST)

dist-kit: build-static build-windows
	bash scripts/dist/make-kit.sh . $(DIST) $(VERSION) $(STATIC_BUILD) $(WINDOWS_BUILD)

# Windows: the engine, its tools and tests cross-built with mingw-w64 in $(WINDOWS_BUILD) against
# libraries that scripts/windows/build-deps.sh builds once and keeps in ~/.cache/tovik-win.
# `make test-windows` runs under Wine the unit program, the smoke set, the end-to-end tests against
# tovik.exe, the demo's own tests and the demo played with keys (its recording replayed by the
# Linux build to compare).
WINDOWS_BUILD ?= build-windows
.PHONY: deps-windows build-windows test-windows
deps-windows:
	scripts/install-deps.sh --windows

build-windows: deps-windows
	prefix=$$(scripts/windows/build-deps.sh) && \
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(COMPILER_CACHE) \
		-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/scripts/windows/toolchain.cmake -DTOVIK_WIN_PREFIX=$$prefix \
		-DTOVIK_LINUX_GAME=$(abspath $(BUILD))/game
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target tovik tovik-data tovik-test unit_tests game_folder

test-windows: build build-windows
	cd $(WINDOWS_BUILD) && ctest --output-on-failure -j 1 \
		-R '^(unit_media_fixtures|unit|windows_smoke|windows_demo|tovik_test_demo|e2e_test_.*)$$'

# The script API fuzzer: the fuzz game in the sanitizer build under Xvfb, for FUZZ_SECONDS from
# FUZZ_SEED (see tests/fuzz-api/run.sh); FUZZ_TRACE=1 logs every call to find the one that fails.
FUZZ_SECONDS ?= 60
FUZZ_SEED ?= 1
.PHONY: fuzz-api
fuzz-api: build-sanitize
	bash tests/tools/sanitized.sh bash tests/fuzz-api/run.sh $(SANITIZE_BUILD)/game $(FUZZ_SECONDS) $(FUZZ_SEED)

# The demo under valgrind's memcheck through its screens, dialog and stage: fails on any error
# or definitely lost byte.
.PHONY: valgrind
valgrind: build
	bash tests/tools/valgrind-demo.sh $(BUILD)/game
# A game's own Lua tests, run headless: make test-game DIR=path/to/mygame (default: the demo)
.PHONY: test-game
test-game: build
	$(BUILD)/tovik-test --folder $(or $(DIR),$(BUILD)/game)
# Fuzzing the file loaders: `make fuzz` fetches the Debian sources of the libraries they hand
# bytes to, builds every target with clang under the sanitizers in $(FUZZ_BUILD), and runs each
# for FUZZ_SECONDS over fuzz/corpus/<target> (failing on any crash, leak or sanitizer report).
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: build-fuzz fuzz

build-fuzz: deps
	scripts/fuzz-sources.sh $(FUZZ_BUILD)/src
	CC=clang CXX=clang++ cmake -S fuzz -B $(FUZZ_BUILD)/targets -DCMAKE_BUILD_TYPE=RelWithDebInfo $(COMPILER_CACHE) \
		-DFUZZ_SOURCES=$(abspath $(FUZZ_BUILD)/src)
	cmake --build $(FUZZ_BUILD)/targets -j $(JOBS)

fuzz: build-fuzz
	fuzz/run.sh $(FUZZ_BUILD)/targets $(FUZZ_SECONDS)

# The regression check CI runs: every target over every file of its saved corpus, once, without
# mutating (the same inputs every run, so a failure is a fault that came back, never chance).
.PHONY: fuzz-regression
fuzz-regression: build-fuzz
	FUZZ_OPTIONS=-runs=0 fuzz/run.sh $(FUZZ_BUILD)/targets 0
# The web: the engine cross-built with emscripten in $(WEB_BUILD) against libraries that
# scripts/web/build-deps.sh builds once and keeps in ~/.cache/tovik-web. `make dist-web
# GAME=path/to/mygame` writes $(WEB_BUILD)/dist/<game>-web/, a page playable from any static web
# server (default: the demo); `make run-web` serves the demo's page on 127.0.0.1; `make test-web`
# plays it in headless Chromium.
WEB_BUILD ?= build-web
WEB_PORT ?= 8040
WEB_GAME = $(if $(GAME),$(abspath $(GAME)),$(abspath $(WEB_BUILD))/game)
.PHONY: deps-web build-web dist-web run-web test-web
deps-web:
	scripts/install-deps.sh --web

build-web: deps-web
	prefix=$$(scripts/web/build-deps.sh) && \
	NODE_PATH=/usr/share/nodejs EM_PKG_CONFIG_PATH=$$prefix/lib/pkgconfig emcmake cmake -S . -B $(WEB_BUILD) \
		-DCMAKE_BUILD_TYPE=Release $(COMPILER_CACHE) -DTOVIK_WEB_PREFIX=$$prefix \
		-DCMAKE_FIND_ROOT_PATH=$$prefix -DCMAKE_PREFIX_PATH=$$prefix \
		"-DCMAKE_CROSSCOMPILING_EMULATOR=$$(command -v node);--no-experimental-fetch" && \
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(JOBS) --target tovik game_folder

dist-web: build-web
	scripts/web/make-page.sh $(WEB_BUILD) "$(WEB_GAME)" $(WEB_BUILD)/dist

run-web: build-web
	@page=$$(basename "$$(scripts/web/make-page.sh $(WEB_BUILD) "$(WEB_GAME)" $(WEB_BUILD)/dist)") && \
	echo "The game's page: http://127.0.0.1:$(WEB_PORT)/$$page/index.html (Ctrl+C stops the server)" && \
	cd $(WEB_BUILD)/dist && python3 -m http.server $(WEB_PORT) --bind 127.0.0.1

test-web: build build-web
	cd tests/web && { [ -d node_modules/puppeteer-core ] || npm ci --no-audit --no-fund --loglevel=error; }
	scripts/web/make-page.sh $(WEB_BUILD) $(WEB_BUILD)/game $(WEB_BUILD)/test-pages/demo > /dev/null
	scripts/web/make-page.sh $(WEB_BUILD) tests/web/game $(WEB_BUILD)/test-pages/own > /dev/null
	bash tests/web/linux-reference.sh $(BUILD)/game $(WEB_BUILD)/test-pages/linux "Title screen up" \
		tests/web/game/Content/Lua/Game/Game.lua tests/games/replay
	scripts/web/make-page.sh --with-tests $(WEB_BUILD) $(WEB_BUILD)/test-pages/linux/replay $(WEB_BUILD)/test-pages > /dev/null
	bash tests/web/media-game.sh $(BUILD)/game $(WEB_BUILD)/test-pages/media
	bash tests/web/linux-reference.sh $(WEB_BUILD)/test-pages/media $(WEB_BUILD)/test-pages/media-linux "gallery drawn"
	scripts/web/make-page.sh $(WEB_BUILD) $(WEB_BUILD)/test-pages/media $(WEB_BUILD)/test-pages > /dev/null
	bash tests/web/sound-reference.sh $(BUILD)/game tests/web/game $(WEB_BUILD)/test-pages/sound-linux
	bash tests/web/demo-recording.sh $(BUILD)/game $(WEB_BUILD)/test-pages/demo-linux
	scripts/web/make-page.sh --with-tests $(WEB_BUILD) $(WEB_BUILD)/test-pages/demo-linux/demo $(WEB_BUILD)/test-pages > /dev/null
	bash tests/web/named-game.sh $(WEB_BUILD)/test-pages/named-game
	named=$$(scripts/web/make-page.sh $(WEB_BUILD) $(WEB_BUILD)/test-pages/named-game $(abspath $(WEB_BUILD))/test-pages/named) && \
	cd tests/web && node run.mjs $(abspath $(WEB_BUILD))/test-pages/demo/game-web \
		$(abspath $(WEB_BUILD))/test-pages/own/game-web $(abspath $(WEB_BUILD))/test-pages/linux \
		$(abspath $(WEB_BUILD))/test-pages/replay-web $(abspath $(WEB_BUILD))/test-pages/media-web \
		$(abspath $(WEB_BUILD))/test-pages/media-linux $(abspath $(WEB_BUILD))/test-pages/sound-linux \
		$(abspath $(WEB_BUILD))/test-pages/demo-web $(abspath $(WEB_BUILD))/test-pages/demo-linux \
		"$$named" $(abspath $(WEB_BUILD))/test-pages/named-game
