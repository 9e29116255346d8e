#!/bin/sh
# Installs the Debian packages named as arguments that are missing.
# As root it runs apt-get; otherwise it prints the one line to run.
# With NO_DEPS=1, or where dpkg is missing, nothing is installed: the tools
# and libraries are only looked for (command, pkg-config) and what is
# missing is named.

# What each package brings, as the build looks for it.
provides() {
  case "$1" in
    cmake) echo "cmd cmake" ;;
    ninja-build) echo "cmd ninja" ;;
    g++) echo "cmd g++" ;;
    pkg-config) echo "cmd pkg-config" ;;
    clang) echo "cmd clang++" ;;
    libgtest-dev) echo "pc gtest" ;;
    libgmock-dev) echo "pc gmock" ;;
    libbenchmark-dev) echo "pc benchmark" ;;
    libvterm-dev) echo "pc vterm" ;;
    libutf8proc-dev) echo "pc libutf8proc" ;;
    libarchive-dev) echo "pc libarchive" ;;
    zip) echo "cmd zip" ;;
    unzip) echo "cmd unzip" ;;
    arj) echo "cmd arj" ;;
    7zip) echo "cmd 7zz" ;;
    lhasa) echo "cmd lha" ;;
    *) echo "unknown" ;;
  esac
}

check_only() {
  missing=""
  nl='
'
  for pkg in "$@"; do
    set -- $(provides "$pkg")
    case "$1" in
      cmd)
        command -v "$2" >/dev/null 2>&1 || missing="$missing  program $2 (Debian package $pkg)$nl"
        ;;
      pc)
        if ! command -v pkg-config >/dev/null 2>&1 || ! pkg-config --exists "$2"; then
          missing="$missing  library $2 for pkg-config (Debian package $pkg)$nl"
        fi
        ;;
      *) echo "not checked: $pkg" ;;
    esac
  done
  [ -z "$missing" ] && exit 0
  printf 'missing:\n%s' "$missing"
  exit 1
}

if [ "${NO_DEPS:-0}" != "0" ] || ! command -v dpkg-query >/dev/null 2>&1; then
  check_only "$@"
fi

missing=""
for pkg in "$@"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null)
  case "$status" in
    *"install ok installed"*) ;;
    *) missing="$missing $pkg" ;;
  esac
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = "0" ]; then
  echo "installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq || exit 1
  apt-get install -y -qq $missing || exit 1
else
  echo "missing packages; run as root:"
  echo "  apt-get install -y$missing"
  exit 1
fi
