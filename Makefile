# Set-up and everyday commands. `make run` and `make test` install missing Debian packages first.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps build build-asan run test bench format-check clean fuzz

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

bench: build
	./build/pc98drv_bench

format-check:
	@files=$$(git ls-files '*.cpp' '*.h'); clang-format --dry-run --Werror $$files

# Fuzzing with libFuzzer (clang, ASan + UBSan): every target of fuzz/ for FUZZ_SECONDS seconds.
FUZZ_SECONDS ?= 45
fuzz:
	@scripts/install-deps.sh fuzz
	cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DPC98DRV_SANITIZE=ON -DPC98DRV_FUZZ=ON -DPC98DRV_TESTS=OFF -DPC98DRV_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build build-fuzz -j$(JOBS)
	fuzz/run_fuzzers.sh build-fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build build-asan build-fuzz out
