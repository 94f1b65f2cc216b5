# The two commands of the README: `make run` and `make test`. Both set everything up first.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps build run test bench clean format new-game

deps:
	scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: build
	scripts/run-demo.sh $(BUILD)

test: build
	cd $(BUILD) && ctest --output-on-failure -j 1

# A new game folder that runs at once: make new-game DIR=path/to/mygame
new-game: build
	@test -n "$(DIR)" || { echo "usage: make new-game DIR=path/to/mygame"; exit 2; }
	tools/new-game.sh "$(DIR)" $(BUILD)

bench: build
	@for b in $(BUILD)/bench_*; do echo "== $$b"; $$b; done

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD)
