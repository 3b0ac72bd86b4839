# The two commands of the README: `make run` and `make test`. Everything they need is
# installed by scripts/install-deps.

BUILD ?= build
CMAKE_FLAGS ?=
export GSETTINGS_BACKEND = memory
export NO_AT_BRIDGE = 1

.PHONY: deps ui build run test test-core test-ui test-e2e sanitize fuzz bench format clean

deps:
	scripts/install-deps

ui: deps
	@if [ -f ui/vite.config.ts ]; then npm run --silent ui:build; fi

build: deps ui
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD)

run: build
	@if [ -x $(BUILD)/tavrel ]; then $(BUILD)/tavrel; else $(BUILD)/tavrel-cli --help; fi

test: build
	$(MAKE) --no-print-directory test-core test-ui test-e2e

test-core:
	cd $(BUILD) && ctest --output-on-failure -j2

test-ui:
	@if [ -f ui/vite.config.ts ]; then npm run --silent ui:test; fi

test-e2e:
	@if [ -f e2e/run.mjs ]; then node e2e/run.mjs; fi

sanitize: deps
	cmake -S . -B build-sanitize -G Ninja -DTAVREL_SANITIZE=ON >/dev/null
	cmake --build build-sanitize --target tavrel_tests tavrel_shell_tests tavrel-cli default_templates
	cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j2

# Each libFuzzer target for SECONDS seconds (default 60).
SECONDS ?= 60
fuzz: deps
	scripts/fuzz $(SECONDS)

bench: build
	@if [ -x bench/run ]; then bench/run; fi

format:
	find src tests -name '*.cpp' -o -name '*.hpp' | xargs clang-format -i
	npx prettier --write 'ui/**/*.{ts,tsx,css}' 'e2e/**/*.{ts,mjs}' --log-level warn

clean:
	rm -rf $(BUILD) build-sanitize build-fuzz ui/dist
