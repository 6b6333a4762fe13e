# The two commands: `make run` and `make test`. Each installs what is missing,
# builds, then runs the app or every test suite.
BUILD ?= build
JOBS ?= 2
PORT ?= 1420

.PHONY: run test deps ui build test-host test-ui test-desktop bench clean

run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  exec $(BUILD)/vessa-markdown; \
	else \
	  echo "No display found: serving the interface in browser mode instead."; \
	  exec $(BUILD)/vessa-markdown --serve $(PORT); \
	fi

test: build
	$(MAKE) test-host test-ui test-desktop

deps:
	@scripts/install-deps.sh

ui: deps
	npm run --silent build

build: ui
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)

test-host:
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

test-ui:
	npm run --silent test:ui

test-desktop:
	node --test --test-concurrency=1 tests/desktop/

bench: build
	$(BUILD)/bench/vessa_files_bench
	node bench/desktop.mjs

clean:
	rm -rf $(BUILD) assets-dist
