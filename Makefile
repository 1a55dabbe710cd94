# Quarrin: the two commands a fresh Debian 12 machine needs, and a few more.
#   make demo   install what is needed, build, and tidy a sample folder
#   make test   install what is needed, build with sanitizers, run every test
#               (the Windows programs too, cross-compiled and run under wine)
#   make win    build the Windows programs alone: build-win/bin/Qarn.exe and QarnG.exe
#   make install        install qarn and qarng (PREFIX=/usr/local, DESTDIR honoured)
#   make package        the Debian package, build/release/quarrin_VERSION_amd64.deb
#   make win-dist       a zip of Qarn.exe and QarnG.exe with the README and licence
#   make lint           clang-tidy over the project's sources (make test runs it)
#   make fuzz           each libFuzzer target for FUZZ_SECONDS (default 300) each
#   make bench          qarn against the floor program (BENCH_ARGS=--quick: 100,000 files only;
#                       BENCH_ARGS="--quick --files 5000": every part on small folders),
#                       then on a network share (BENCH_SHARE_ARGS, default --runs 3;
#                       the share's rows take about an hour of it)
#   make soak           the safety tests at length: random folders for
#                       SOAK_MINUTES (default 20), and many rounds of interference

PREFIX ?= /usr/local
# The version is set in one place: project() in CMakeLists.txt.
VERSION := $(shell sed -n 's/^project.Quarrin VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
ifeq ($(VERSION),)
$(error no version found in project() of CMakeLists.txt)
endif

.PHONY: all deps release dev win demo test bench install package win-dist clean
.PHONY: lint fuzz fuzz-smoke soak

FUZZ_SECONDS ?= 300
SOAK_MINUTES ?= 20
BENCH_SHARE_ARGS ?= --runs 3

all: release

deps:
	@scripts/install-deps

release: deps
	cmake --preset release >/dev/null
	cmake --build --preset release

dev: deps
	cmake --preset dev >/dev/null
	cmake --build --preset dev

win: deps
	cmake --preset win >/dev/null
	cmake --build --preset win

demo: release
	@scripts/demo build/bin/qarn build/demo

test: dev win package fuzz-smoke lint
	ctest --preset dev
	@grep -h -e '^filesystems: .*seeds' -e '^crash-undo: ' -e '^undo-e2e: ' \
	  build/dev/Testing/Temporary/LastTest.log || true
	ctest --preset win
	scripts/test-package build/release/quarrin_$(VERSION)_amd64.deb

lint: dev
	@scripts/lint

fuzz-smoke: deps
	@scripts/fuzz smoke

fuzz: deps
	@scripts/fuzz run $(FUZZ_SECONDS)

soak: dev
	python3 -B tests/safety/invariant.py --qarn build/dev/bin/qarn --first-seed 100000 \
	  --minutes $(SOAK_MINUTES) --jobs $$(nproc)
	python3 -B tests/safety/interference.py --qarn build/dev/bin/qarn \
	  --shim build/dev/tests/safety/libqarn_move_shim.so --rounds 40

bench: release
	@scripts/bench $(BENCH_ARGS)
	@scripts/bench-share $(BENCH_SHARE_ARGS)

install: release
	DESTDIR="$(DESTDIR)" cmake --install build/release --prefix "$(PREFIX)"

package: release
	cd build/release && cpack -G DEB >/dev/null
	@ls build/release/quarrin_*.deb

# Built apart from the tested build: the zip's QarnG.exe has no test hooks.
win-dist: deps
	cmake --preset win-release >/dev/null
	cmake --build --preset win-release
	rm -rf build-win/dist && mkdir -p build-win/dist/quarrin-$(VERSION)-win64
	cp build-win-release/bin/Qarn.exe build-win-release/bin/QarnG.exe LICENSE build-win/dist/quarrin-$(VERSION)-win64/
	cp README.md build-win/dist/quarrin-$(VERSION)-win64/README.md
	cd build-win/dist && cmake -E tar cf ../quarrin-$(VERSION)-win64.zip --format=zip quarrin-$(VERSION)-win64
	@ls build-win/quarrin-$(VERSION)-win64.zip

clean:
	rm -rf build build-win build-win-release
