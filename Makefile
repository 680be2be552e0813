# Set-up and everyday commands. `make run` and `make test` install missing Debian packages first.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps playground-deps build build-asan build-clang playground playground-screenshot run test bench \
        docs format-check clean fuzz dosbox-x

deps:
	@scripts/install-deps.sh

playground-deps:
	@scripts/install-deps.sh --playground

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build build -j$(JOBS)

build-asan: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DPC98DRV_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build build-asan -j$(JOBS)

# Everything once more with clang, warnings as errors as with g++: what one compiler lets pass the
# other may not (its tests are the Release tree's, so only the build is run).
build-clang: deps
	CC=clang CXX=clang++ cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build build-clang -j$(JOBS)

# The browser playground: the driver in WebAssembly and its page, a static site in build/playground.
# emcc's optimiser finds Debian's acorn only through NODE_PATH (the CMake project sets it for
# every compile and link; the configure step's test compile needs it too).
playground: playground-deps
	NODE_PATH=/usr/share/nodejs emcmake cmake -S playground -B build/playground-build \
	  -DCMAKE_BUILD_TYPE=Release -DPC98DRV_SITE_DIR=$(CURDIR)/build/playground >/dev/null
	cmake --build build/playground-build -j$(JOBS)

# The page as the browser test photographs it, for the README.
playground-screenshot: build playground
	ctest --test-dir build --output-on-failure -R playground_page
	cp build/playground-screenshot.png docs/playground.png

# One line per stage; the build's own output goes to out/build.log (scripts/make-run.sh).
run: deps
	@CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)" JOBS=$(JOBS) scripts/make-run.sh build out

# DOSBox-X with the pc98drv hook (integrations/dosbox-x): build/dosbox-x/dosbox-x, and the
# pc98drv command (build/pc98drv) that its run script turns scripts and the image into files
# with. The emulator's tree is built once per machine in ~/.cache/pc98drv; later builds compile
# the hook and link. Without the DOSBox-X source snapshot no DOSBox-X is built (one line says so;
# under CI, an error).
dosbox-x: deps
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	cmake --build build -j$(JOBS) --target pc98drv
	@JOBS=$(JOBS) integrations/dosbox-x/build.sh build/dosbox-x

# The DOSBox-X tests (label dosbox-x) run when `make dosbox-x` built DOSBox-X; build.sh said why not.
test: build build-asan build-clang playground dosbox-x
	ctest --test-dir build --output-on-failure -j$(JOBS) \
	  $$([ -x build/dosbox-x/dosbox-x ] || echo --label-exclude dosbox-x)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --test-dir build-asan --output-on-failure -j$(JOBS)

# The benchmarks also measure the driver against pixman, SDL2_gfx and cairo, installed here only.
bench:
	@scripts/install-deps.sh --bench
	$(MAKE) build
	./build/pc98drv_bench
	$(MAKE) dosbox-x
	[ ! -x build/dosbox-x/dosbox-x ] || integrations/dosbox-x/bench/trap_speed
	[ ! -x build/dosbox-x/dosbox-x ] || integrations/dosbox-x/bench/workloads

# Writes again what the entry table generates: docs/entries.md and the entry part of the public
# headers (their constants in C, the typed entry methods in C++).
docs: build
	cmake --build build --target update_docs

format-check:
	@files=$$(git ls-files '*.cpp' '*.h'); clang-format --dry-run --Werror $$files

# Fuzzing with libFuzzer (clang, ASan + UBSan): every target of fuzz/ for FUZZ_SECONDS seconds.
FUZZ_SECONDS ?= 45
fuzz:
	@scripts/install-deps.sh --fuzz
	cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DPC98DRV_SANITIZE=ON -DPC98DRV_FUZZ=ON -DPC98DRV_TESTS=OFF -DPC98DRV_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build build-fuzz -j$(JOBS)
	fuzz/run_fuzzers.sh build-fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build build-asan build-clang build-fuzz out
