# Set-up and everyday commands. `make run` and `make test` install missing Debian packages first.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps build build-asan run test bench format-check clean

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build build -j$(JOBS)

build-asan: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DPC98DRV_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build build-asan -j$(JOBS)

run: build
	@mkdir -p out
	./build/pc98drv run examples/showcase.calls --png out/showcase.png
	@echo "wrote out/showcase.png"

test: build build-asan
	ctest --test-dir build --output-on-failure -j$(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --test-dir build-asan --output-on-failure -j$(JOBS)

# The benchmarks also measure the driver against pixman, SDL2_gfx and cairo, installed here only.
bench:
	@scripts/install-deps.sh bench
	$(MAKE) build
	./build/pc98drv_bench

format-check:
	@files=$$(git ls-files '*.cpp' '*.h'); clang-format --dry-run --Werror $$files

clean:
	rm -rf build build-asan out
