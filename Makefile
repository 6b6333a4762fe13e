# The two commands: `make run` and `make test`. Each installs what is missing,
# builds, then runs the app or every test suite.
BUILD ?= build
JOBS ?= 2
PORT ?= 1420
FUZZ_SECONDS ?= 30
FUZZ_TARGETS = workspace_file media_ref

.PHONY: run test deps ui build test-host test-ui test-desktop fuzz bench clean

run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  exec $(BUILD)/vessa-markdown; \
	else \
	  echo "No display found: serving the interface in browser mode instead."; \
	  exec $(BUILD)/vessa-markdown --serve $(PORT); \
	fi

test: build
	$(MAKE) test-host test-ui test-desktop fuzz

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
	node bench/open-large.mjs
	node bench/recovery-client.mjs

clean:
	rm -rf $(BUILD) assets-dist
