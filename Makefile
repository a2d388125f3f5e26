# Tavrix: the two commands a newcomer needs are `make demo` and `make test`.
BUILD ?= build
SANBUILD ?= build-sanitize
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# What the program and the demo need at run time: no tests, no benchmarks.
# They share the build folder with `make test`, which builds the rest later.
RUN_TARGETS = tavrix users_guide
DEMO_TARGETS = $(RUN_TARGETS) demo-site

.PHONY: all deps configure build test run demo test-sanitize bench fuzz install package clean translations

all: build

deps:
	./scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

run: configure
	cmake --build $(BUILD) -j $(JOBS) --target $(RUN_TARGETS)
	./$(BUILD)/src/app/tavrix

demo: configure
	cmake --build $(BUILD) -j $(JOBS) --target $(DEMO_TARGETS)
	./scripts/demo $(BUILD)

# The translations after a change of the texts in the code (docs/translations.md).
translations:
	./scripts/update-translations

test-sanitize: deps
	cmake -S . -B $(SANBUILD) -DCMAKE_BUILD_TYPE=Debug -DTAVRIX_SANITIZE=ON
	cmake --build $(SANBUILD) -j $(JOBS)
	cd $(SANBUILD) && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
		ctest --output-on-failure -j $(JOBS) $(SANITIZE_CTEST_ARGS)

bench: build
	./bench/run-all $(BUILD)

fuzz: deps
	./scripts/fuzz

install: build
	cmake --install $(BUILD)

# The Debian package, in $(BUILD): tavrix_<version>_<arch>.deb. Only what it
# holds is built (packaging/CMakeLists.txt: package_contents), no test.
package: configure
	cmake --build $(BUILD) -j $(JOBS) --target package_contents
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(SANBUILD)
