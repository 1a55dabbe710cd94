# Quarrin: the two commands a fresh Debian 12 machine needs, and a few more.
#   make demo   install what is needed, build, and tidy a sample folder
#   make test   install what is needed, build with sanitizers, run every test
#               (the Windows programs too, cross-compiled and run under wine)
#   make win    build the Windows programs alone: build-win/bin/Qarn.exe

.PHONY: all deps release dev win demo test bench clean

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

test: dev win
	ctest --preset dev
	ctest --preset win

bench: release
	@scripts/bench

clean:
	rm -rf build build-win
