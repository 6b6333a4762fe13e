# The two commands: `make run` and `make test`. Each installs what is missing,
# builds, then runs the app or every test suite.
BUILD ?= build
JOBS ?= 2
PORT ?= 1420
FUZZ_SECONDS ?= 30
FUZZ_TARGETS = workspace_file media_ref
PREFIX ?= /usr/local

.PHONY: run test deps ui build install test-host test-ui test-desktop test-install fuzz bench clean

run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  exec $(BUILD)/vessa-markdown; \
	else \
	  echo "No display found: serving the interface in browser mode instead."; \
	  exec $(BUILD)/vessa-markdown --serve $(PORT); \
	fi

test: build
	$(MAKE) test-host test-ui test-desktop test-install fuzz

deps:
	@scripts/install-deps.sh

ui: deps
	npm run --silent build

# The prefix is configured, not only given at install time: the installed
# program is built to find its data under it.
build: ui
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX="$(PREFIX)"
	cmake --build $(BUILD) -j$(JOBS)

# Installs under $(DESTDIR)$(PREFIX). The icon cache and the desktop database
# are refreshed only for a real install, and only where their tools exist.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"
	@if [ -z "$(DESTDIR)" ]; then \
	  if command -v gtk-update-icon-cache >/dev/null; then gtk-update-icon-cache -q -t -f "$(PREFIX)/share/icons/hicolor" || true; fi; \
	  if command -v update-desktop-database >/dev/null; then update-desktop-database -q "$(PREFIX)/share/applications" || true; fi; \
	fi

test-host:
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

test-ui:
	npm run --silent test:ui

test-desktop:
	node --test --test-concurrency=1 tests/desktop/

test-install:
	BUILD="$(BUILD)" PREFIX="$(PREFIX)" tests/install/check.sh

# Each libFuzzer target for FUZZ_SECONDS, starting from its seeds in fuzz/corpus.
# New inputs go to a scratch directory, never into the repository; an input
# that fails is kept as $(BUILD)/fuzz/<target>-crash-* and the log is shown.
fuzz: deps
	cmake -S fuzz -B $(BUILD)/fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(BUILD)/fuzz -j$(JOBS)
	@for target in $(FUZZ_TARGETS); do \
	  scratch=$$(mktemp -d); log=$(BUILD)/fuzz/$$target.log; \
	  $(BUILD)/fuzz/fuzz_$$target $$scratch fuzz/corpus/$$target -max_total_time=$(FUZZ_SECONDS) \
	    -rss_limit_mb=2048 -artifact_prefix=$(BUILD)/fuzz/$$target- >$$log 2>&1; status=$$?; \
	  rm -rf $$scratch; \
	  if [ $$status -ne 0 ]; then tail -n 60 $$log; echo "fuzz_$$target failed; log: $$log"; exit $$status; fi; \
	  echo "fuzz_$$target: $$(grep -m1 '^Done' $$log)"; \
	done

bench: build
	$(BUILD)/bench/vessa_files_bench
	$(BUILD)/bench/vessa_json_bench
	$(BUILD)/bench/vessa_recovery_bench
	node bench/desktop.mjs
	node bench/interface.mjs
	node bench/typing-desktop.mjs
	node bench/desktop-figures.mjs
	node bench/open-large.mjs
	node bench/recovery-client.mjs
	node bench/export-docx.mjs
	node bench/export-pdf.mjs
	node bench/export-flow.mjs

clean:
	rm -rf $(BUILD) assets-dist
