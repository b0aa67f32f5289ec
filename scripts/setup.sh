#!/usr/bin/env bash
# Installs what the build needs when it is missing (Debian/Ubuntu): compiler, CMake,
# ncursesw, GoogleTest, Google Benchmark, tmux for the terminal tests, groff to check the
# man page, dpkg-dev and debhelper for the Debian package; qpdf, harfbuzz, fontconfig,
# the DejaVu fonts and the paper library for the PDF printer, poppler's tools and qpdf's
# to check its PDFs in the tests. debian/control's Build-Depends are the part of this
# list the package build uses.
# With --lint also clang-format, clang-tidy 19, lintian and autopkgtest for the checks CI
# runs.
set -euo pipefail
need=()
command -v g++ >/dev/null || need+=(g++)
command -v cmake >/dev/null || need+=(cmake)
command -v pkg-config >/dev/null || need+=(pkg-config)
command -v tmux >/dev/null || need+=(tmux)
pkg-config --exists ncursesw 2>/dev/null || need+=(libncurses-dev)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
pkg-config --exists libqpdf 2>/dev/null || need+=(libqpdf-dev)
pkg-config --exists harfbuzz harfbuzz-subset 2>/dev/null || need+=(libharfbuzz-dev)
pkg-config --exists fontconfig 2>/dev/null || need+=(libfontconfig-dev)
[ -f /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf ] || need+=(fonts-dejavu-core)
[ -f /usr/include/paper.h ] || need+=(libpaper-dev)
command -v pdftotext >/dev/null || need+=(poppler-utils)
command -v qpdf >/dev/null || need+=(qpdf)
command -v groff >/dev/null || need+=(groff-base)
command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)
command -v dh >/dev/null || need+=(debhelper)
lint=()
if [ "${1:-}" = --lint ]; then
  command -v clang-format >/dev/null || lint+=(clang-format)
  command -v clang-tidy-19 >/dev/null || lint+=(clang-tidy-19)
  command -v lintian >/dev/null || lint+=(lintian)
  command -v autopkgtest >/dev/null || lint+=(autopkgtest)
fi
if [ ${#need[@]} -gt 0 ] || [ ${#lint[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  export DEBIAN_FRONTEND=noninteractive
  [ ${#need[@]} -eq 0 ] || $sudo apt-get install -y -qq "${need[@]}"
  # The linters without the rest of their toolchain.
  [ ${#lint[@]} -eq 0 ] || $sudo apt-get install -y -qq --no-install-recommends "${lint[@]}"
fi
