# `make run` and `make test` do the whole set-up on a fresh Debian 12 machine.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_ARGS ?=
CTEST_ARGS ?=

.PHONY: all deps configure build run test test-core test-sanitize package test-package service bench fuzz screenshots lupdate clean windows windows-installer test-windows test-windows-e2e

all: build

deps:
	@tools/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_ARGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/app/sonorift

test: build
	tools/ctest.sh $(BUILD_DIR) -j $(JOBS) $(CTEST_ARGS)

# The core libraries and their tests alone, configured without Qt Gui and Widgets: proves
# the core needs no display.
test-core: deps
	cmake -S . -B build-core -G Ninja -DSONORIFT_GUI=OFF -DSONORIFT_WERROR=ON $(CMAKE_ARGS)
	cmake --build build-core -j $(JOBS)
	tools/ctest.sh build-core -j $(JOBS) $(CTEST_ARGS)

# The whole suite under AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer.
test-sanitize: deps
	cmake -S . -B build-asan -G Ninja -DSONORIFT_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug $(CMAKE_ARGS)
	cmake --build build-asan -j $(JOBS)
	tools/ctest.sh build-asan -j $(JOBS) $(CTEST_ARGS)

# The Debian package, built apart: Release, installed under /usr, without the tests.
package: deps
	cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
	    -DSONORIFT_BUILD_TESTS=OFF $(CMAKE_ARGS)
	cmake --build build-package -j $(JOBS)
	cd build-package && cpack
	@ls build-package/sonorift_*.deb

# Installs the package with apt-get, starts the installed program under Xvfb and removes
# it again (needs root; skipped otherwise).
test-package: package
	tools/test-package.sh build-package

# The maker's token and update-check service on 127.0.0.1:$(SERVICE_PORT) with test keys.
SERVICE_PORT ?= 8787
service: configure
	tools/run-service.sh $(BUILD_DIR) $(SERVICE_PORT)

bench: build
	cmake --build $(BUILD_DIR) --target bench
	QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bench/bench_convertedlist
	QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bench/bench_catalog 3
	xvfb-run -a -s "-screen 0 1920x1080x24" $(BUILD_DIR)/bench/bench_startup 10
	$(BUILD_DIR)/bench/bench_pipeline --rounds 3
	$(BUILD_DIR)/bench/bench_bigbatch 300

FUZZ_SECONDS ?= 30
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_TARGETS := fuzz_links fuzz_catalog_json fuzz_ytdlp_output fuzz_filename fuzz_updater \
    fuzz_token_reply fuzz_links_json fuzz_pasted_links \
    fuzz_service_signature fuzz_service_config fuzz_package_version

# libFuzzer targets with clang, each run for FUZZ_SECONDS on a copy of its seed corpus.
# Every target runs even when one fails; the failed ones are named at the end.
fuzz: deps
	CC=clang CXX=clang++ cmake -S tests/fuzz -B $(FUZZ_BUILD_DIR) -G Ninja -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS)
	@set -e; failed=""; for t in $(FUZZ_TARGETS); do \
	    rm -rf $(FUZZ_BUILD_DIR)/corpus/$$t && mkdir -p $(FUZZ_BUILD_DIR)/corpus/$$t $(FUZZ_BUILD_DIR)/artifacts; \
	    cp tests/fuzz/corpus/$$t/* $(FUZZ_BUILD_DIR)/corpus/$$t/; \
	    echo "== $$t ($(FUZZ_SECONDS) s)"; \
	    $(FUZZ_BUILD_DIR)/$$t -max_total_time=$(FUZZ_SECONDS) -timeout=5 -rss_limit_mb=2048 \
	        -artifact_prefix=$(FUZZ_BUILD_DIR)/artifacts/$$t- $(FUZZ_BUILD_DIR)/corpus/$$t \
	        || failed="$$failed $$t"; \
	done; \
	if [ -n "$$failed" ]; then echo "Fuzz targets that failed:$$failed (inputs in $(FUZZ_BUILD_DIR)/artifacts/)"; exit 1; fi

# Sonorift for Windows, cross-built with MinGW-w64 against a Qt built once from Debian's
# source (cached in ~/.cache/sonorift-windows): a runnable folder in build-windows/Sonorift.
windows:
	tools/windows/build.sh build-windows $(JOBS) $(CMAKE_ARGS)

# The Windows setup file build-windows/Sonorift-<version>-setup.exe (NSIS, per user, no admin).
windows-installer:
	tools/windows/installer.sh build-windows $(JOBS) $(CMAKE_ARGS)

# The Windows test programs, run by ctest under Wine in a private prefix.
test-windows:
	tools/windows/test.sh build-windows-tests $(JOBS) $(CTEST_ARGS)

screenshots: build
	tools/screenshot.sh $(BUILD_DIR)

lupdate: configure
	cmake --build $(BUILD_DIR) --target lupdate

clean:
	rm -rf $(BUILD_DIR)

# The setup file installed under Wine, one album through the installed program's window,
# then uninstalled. Uses the tool stand-in that `make test-windows` builds.
test-windows-e2e:
	setup=$$(tools/windows/installer.sh build-windows $(JOBS) $(CMAKE_ARGS) | tail -n1) && \
	    tools/windows/e2e.sh "$$setup" build-windows-tests $(JOBS)
