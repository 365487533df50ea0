# Shared by scripts/start and scripts/test: installs what the build needs and
# builds each part. Sourced, not run.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"
# Debian's Emscripten finds its own JavaScript modules (acorn) only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
JOBS=${JOBS:-$(nproc)}
# Every build folder sits under BUILD (build/ unless BRINDLET_BUILD names
# another), so that two builds of one checkout can run side by side.
BUILD=$(realpath -m "${BRINDLET_BUILD:-build}")
export BRINDLET_WASM_DIR="$BUILD/wasm/core" BRINDLET_NATIVE_DIR="$BUILD/native"
export BRINDLET_DIST="${BRINDLET_DIST:-$( [ -n "${BRINDLET_BUILD:-}" ] && echo "$BUILD/dist" || echo "$ROOT/dist")}"
export BRINDLET_E2E_DIST="$BUILD/e2e-dist"

# Debian packages for building everything.
BUILD_PACKAGES=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  emscripten
  libgtk-3-dev libwebkit2gtk-4.1-dev libbrotli-dev libx11-dev
)
# Debian packages the program needs to run: the web view draws through Mesa
# (which apt does not pull in by itself) and plays sound through GStreamer.
RUN_PACKAGES=(
  libgl1-mesa-dri libegl-mesa0
  gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav
)
# Debian packages the tests need on top: an X server of their own for the
# program's window, clang with its libFuzzer runtime for the fuzz targets,
# Chromium for quick page runs, GStreamer's tools to make test songs and a
# sound server of the tests' own to hear what the program plays.
TEST_PACKAGES=(
  xvfb xauth xdotool chromium gstreamer1.0-tools pulseaudio pulseaudio-utils clang-format
  clang libclang-rt-14-dev
)

# Stages print their name when they start and their time when they end.
STAGE=""
STAGE_START=$SECONDS
stage() {
  end_stage
  STAGE=$1
  STAGE_START=$SECONDS
  echo "== $1"
}
end_stage() {
  if [ -n "$STAGE" ]; then echo "== $STAGE: $((SECONDS - STAGE_START)) s"; fi
  STAGE=""
}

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
  # Installed again only when the lock file's content changed since the last
  # install (not its time: a fresh checkout beside an installed one would
  # otherwise wipe the packages every checkout shares).
  local lock
  lock=$(sha256sum package-lock.json | cut -d' ' -f1)
  if [ ! -d node_modules ] || [ "$(cat node_modules/.brindlet-lock 2>/dev/null)" != "$lock" ]; then
    echo "== npm ci"
    npm ci
    echo "$lock" >node_modules/.brindlet-lock
  fi
}

configure_native() {
  cmake -S . -B "$BUILD/native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRINDLET_WASM_DIR="$BUILD/wasm/core" \
    -DBRINDLET_APP_DIST="$BRINDLET_DIST" -DBRINDLET_E2E_DIST="$BRINDLET_E2E_DIST" >/dev/null
}

# Everything native: the core, the host, the pages (the build runs
# web/build.mjs over the WebAssembly core, so build_wasm comes first) and the
# executables that compile them in.
build_native() {
  stage "native build"
  configure_native
  cmake --build "$BUILD/native" -j "$JOBS"
}

build_sanitized() {
  stage "sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer)"
  cmake -S . -B "$BUILD/asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRINDLET_SANITIZE=ON \
    -DBRINDLET_BENCH=OFF >/dev/null
  cmake --build "$BUILD/asan" -j "$JOBS"
}

# The pages the host compiles in (dist/ and the end-to-end test page); needs
# the WebAssembly core.
build_page() {
  stage "page build"
  node web/build.mjs
}

# The WebAssembly core. Its key-map table comes from the native generator,
# which is built first.
build_wasm() {
  stage "WebAssembly build"
  configure_native
  cmake --build "$BUILD/native" -j "$JOBS" --target keymap_gen
  emcmake cmake -S . -B "$BUILD/wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBRINDLET_KEYMAP_GEN="$BUILD/native/tools/keymap_gen/keymap_gen" >/dev/null
  cmake --build "$BUILD/wasm" -j "$JOBS"
}

build_fuzz() {
  stage "fuzz build (clang, libFuzzer)"
  CC=clang CXX=clang++ cmake -S . -B "$BUILD/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRINDLET_FUZZ=ON \
    -DBRINDLET_BENCH=OFF >/dev/null
  cmake --build "$BUILD/fuzz" -j "$JOBS" --target parse_document_fuzz
}

# Runs the document reader's fuzz target for the given seconds over a scratch
# corpus seeded from core/fuzz/corpus; a crash leaves its input in the scratch
# folder, whose path is printed.
run_fuzz() {
  local seconds=$1 scratch
  scratch=$(mktemp -d)
  stage "fuzzing the document reader for ${seconds}s"
  if ! timeout $((seconds + 60)) "$BUILD"/fuzz/core/fuzz/parse_document_fuzz -max_total_time="$seconds" \
    -max_len=8192 -artifact_prefix="$scratch/" -print_final_stats=1 "$scratch" core/fuzz/corpus \
    >"$scratch/log" 2>&1; then
    tail -n 40 "$scratch/log"
    echo "The fuzz target failed; its input and log are in $scratch" >&2
    return 1
  fi
  grep -E '^stat::(number_of_executed_units|new_units_added)' "$scratch/log"
  rm -rf "$scratch"
}
