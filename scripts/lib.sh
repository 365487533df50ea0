# Shared by scripts/start and scripts/test: installs what the build needs and
# builds each part. Sourced, not run.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"
# Debian's Emscripten finds its own JavaScript modules (acorn) only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
JOBS=$(nproc)

# Debian packages for building everything.
BUILD_PACKAGES=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  emscripten
)
# Debian packages the tests need on top: clang and its libFuzzer runtime for
# the fuzz targets.
TEST_PACKAGES=(clang libclang-rt-14-dev)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

ensure_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "== installing Debian packages: ${missing[*]}"
    as_root apt-get update
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
  fi
}

ensure_node_modules() {
  if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    echo "Brindlet's build needs Node.js 20 with npm on the PATH." >&2
    exit 1
  fi
  if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    echo "== npm ci"
    npm ci
  fi
}

build_native() {
  echo "== native build"
  cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/native -j "$JOBS"
}

build_sanitized() {
  echo "== sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer)"
  cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRINDLET_SANITIZE=ON \
    -DBRINDLET_BENCH=OFF >/dev/null
  cmake --build build/asan -j "$JOBS"
}

build_wasm() {
  echo "== WebAssembly build"
  emcmake cmake -S . -B build/wasm -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/wasm -j "$JOBS"
}

build_fuzz() {
  echo "== fuzz build (clang, libFuzzer)"
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRINDLET_FUZZ=ON \
    -DBRINDLET_BENCH=OFF >/dev/null
  cmake --build build/fuzz -j "$JOBS" --target parse_document_fuzz
}

# Runs the document reader's fuzz target for the given seconds over a scratch
# corpus seeded from core/fuzz/corpus; a crash leaves its input in the scratch
# folder, whose path is printed.
run_fuzz() {
  local seconds=$1 scratch
  scratch=$(mktemp -d)
  echo "== fuzzing the document reader for ${seconds}s"
  if ! timeout $((seconds + 60)) build/fuzz/core/fuzz/parse_document_fuzz -max_total_time="$seconds" \
    -max_len=8192 -artifact_prefix="$scratch/" -print_final_stats=1 "$scratch" core/fuzz/corpus \
    >"$scratch/log" 2>&1; then
    tail -n 40 "$scratch/log"
    echo "The fuzz target failed; its input and log are in $scratch" >&2
    return 1
  fi
  grep -E '^stat::(number_of_executed_units|new_units_added)' "$scratch/log"
  rm -rf "$scratch"
}
