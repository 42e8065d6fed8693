# `make run` and `make test` do the whole set-up on a fresh Debian 12 machine.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_ARGS ?=
CTEST_ARGS ?=

.PHONY: all deps configure build run test bench screenshots lupdate clean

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
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)

bench: build
	cmake --build $(BUILD_DIR) --target bench
	QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bench/bench_convertedlist
	QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bench/bench_catalog 3
	xvfb-run -a -s "-screen 0 1920x1080x24" $(BUILD_DIR)/bench/bench_startup 10
	$(BUILD_DIR)/bench/bench_pipeline --rounds 3

screenshots: build
	tools/screenshot.sh $(BUILD_DIR)

lupdate: configure
	cmake --build $(BUILD_DIR) --target lupdate

clean:
	rm -rf $(BUILD_DIR)
