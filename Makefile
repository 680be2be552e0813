# Set-up and everyday commands. `make run` and `make test` install missing Debian packages first.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps build build-asan run test bench docs format-check clean

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build build -j$(JOBS)

build-asan: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DPC98DRV_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build build-asan -j$(JOBS)

# One line per stage; the build's own output goes to out/build.log (scripts/make-run.sh).
run: deps
	@CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)" JOBS=$(JOBS) scripts/make-run.sh build out

test: build build-asan
	ctest --test-dir build --output-on-failure -j$(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --test-dir build-asan --output-on-failure -j$(JOBS)

bench: build
	./build/pc98drv_bench

# Writes docs/entries.md again from the entry table.
docs: build
	cmake --build build --target update_docs

format-check:
	@files=$$(git ls-files '*.cpp' '*.h'); clang-format --dry-run --Werror $$files

clean:
	rm -rf build build-asan out
