#!/bin/sh
# The tools a build needs, checked before CMake runs:
#
#   need.sh build   CMake, the C and C++ compilers, SQLite and PCRE2 (wisp
#                   and its modules)
#   need.sh test    the same, Python 3 and GoogleTest (the tests)
#
# Whatever is missing is installed from the Debian archive when running as
# root; otherwise the packages are named and the check fails.
#
# Some packages are only wanted: the PostgreSQL client library (the
# data-access module's PostgreSQL driver) and, for the tests, the PostgreSQL
# server (tests start a private one). As root they are installed when
# missing; otherwise, or when installing fails, the build goes on without
# them (the driver is left out, those tests are skipped).
set -u
mode=${1:-build}
cc=${CC:-cc}
cc=${cc%% *}
cxx=${CXX:-c++}
cxx=${cxx%% *}

# GoogleTest: its header is found and its library links.
gtest() {
    echo '#include <gtest/gtest.h>' | "$cxx" -x c++ -E - >/dev/null &&
        echo 'int main() { return 0; }' | "$cxx" -x c++ - -lgtest -pthread -o /dev/null
}

# A C header is found.
header() {
    echo "#include <$1>" | "$cc" -x c -E - >/dev/null 2>&1
}

# PCRE2 for wide characters (the regular expression object): its header is
# found and its 32-bit library links.
pcre2() {
    printf '#define PCRE2_CODE_UNIT_WIDTH 32\n#include <pcre2.h>\nint main(void) { return pcre2_config(PCRE2_CONFIG_JIT, 0) < 0; }\n' |
        "$cc" -x c - -lpcre2-32 -o /dev/null >/dev/null 2>&1
}

# The Debian packages of the missing tools, one a line.
missing() {
    command -v cmake >/dev/null || echo cmake
    command -v "$cc" >/dev/null || echo gcc
    command -v "$cxx" >/dev/null || echo g++
    header sqlite3.h || echo libsqlite3-dev
    pcre2 || echo libpcre2-dev
    if [ "$mode" = test ]; then
        command -v python3 >/dev/null || echo python3
        gtest >/dev/null 2>&1 || echo libgtest-dev
    fi
}

# The Debian packages wanted but not required, one a line.
wanted() {
    header libpq-fe.h || header postgresql/libpq-fe.h || echo libpq-dev
    if [ "$mode" = test ]; then
        ls /usr/lib/postgresql/*/bin/initdb >/dev/null 2>&1 || echo postgresql
    fi
}

optional=$(echo $(wanted))
if [ -n "$optional" ] && [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    echo "installing $optional"
    export DEBIAN_FRONTEND=noninteractive
    { apt-get update -qq >/dev/null &&
        apt-get install -o DPkg::Lock::Timeout=600 -y -qq --no-install-recommends $optional >/dev/null; } 2>/dev/null ||
        echo "could not install $optional: going on without it" >&2
fi

packages=$(echo $(missing))
[ -z "$packages" ] && exit 0

if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    echo "installing $packages"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq >/dev/null &&
        apt-get install -o DPkg::Lock::Timeout=600 -y -qq --no-install-recommends $packages >/dev/null
    packages=$(echo $(missing))
    [ -z "$packages" ] && exit 0
    echo "could not install $packages" >&2
    exit 1
fi

echo "missing: $packages" >&2
echo "install them first: sudo apt-get install $packages" >&2
exit 1
