# Thin wrapper around CMake. `make run` and `make test` do all set-up on a
# fresh Debian machine.

PACKAGES := cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev libutf8proc-dev \
            libarchive-dev zip unzip arj 7zip lhasa
FUZZ_PACKAGES := clang libclang-rt-dev
JOBS ?= $(shell nproc)
BUILD := build
ASAN_BUILD := build-asan
PREFIX ?= /usr/local
# With NO_DEPS=1 (or without dpkg) the set-up only checks for the tools
# and libraries and names what is missing.
export NO_DEPS

.PHONY: all deps build run test test-unit bench fuzz format clean install uninstall

all: build

deps:
	@sh scripts/install-deps.sh $(PACKAGES)

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(ASAN_BUILD)/build.ninja: | deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKX_SANITIZE=ON

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/kx2 $(ARGS)

test: deps $(BUILD)/build.ninja $(ASAN_BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Installs kx2 and kxd, their shipped files, the shell function and the manual page
# under $(PREFIX) (DESTDIR is honoured); uninstall removes what it wrote.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

uninstall: $(BUILD)/build.ninja
	cmake -DPREFIX=$(PREFIX) -DFILES=$(BUILD)/kx_installed_files.txt -P cmake/uninstall.cmake

# Only the fast unit tests of the normal build (handy while working).
test-unit: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -R '^unit\.'

bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKX_BENCH=ON -DKX_SCREEN_TESTS=OFF
	cmake --build build-bench -j $(JOBS) --target kx_bench
	./build-bench/bench/kx_bench $(ARGS)

fuzz: deps
	@sh scripts/install-deps.sh $(FUZZ_PACKAGES)
	CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKX_FUZZ=ON -DKX_SCREEN_TESTS=OFF
	cmake --build build-fuzz -j $(JOBS)
	@echo "fuzz targets are in build-fuzz/fuzz/ (run e.g. build-fuzz/fuzz/input_decoder_fuzz fuzz/corpus/input_decoder)"

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-bench build-fuzz
