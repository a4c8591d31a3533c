#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into ./build-fuzz and runs each one for a while
# (30 s by default, MARKORA_FUZZ_SECONDS to change). A crash, a leak or a sanitizer report
# fails the run and leaves the input that caused it in build-fuzz/findings/. The runs start from
# a fixed seed (MARKORA_FUZZ_SEED, 1 by default), so a failure in CI can be replayed here.
# Without clang and its fuzzer runtime it says so and does nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${MARKORA_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${MARKORA_FUZZ_SECONDS:-30}"
seed="${MARKORA_FUZZ_SEED:-1}"

if ! command -v clang++ >/dev/null; then
    echo "fuzz: clang++ is not installed; the fuzz targets are not built"
    exit 0
fi
if [ -z "$(find /usr/lib/llvm-*/lib/clang -name 'libclang_rt.fuzzer-*.a' 2>/dev/null | head -1)" ]; then
    echo "fuzz: clang's fuzzer runtime is not installed; the fuzz targets are not built"
    exit 0
fi

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DMARKORA_BUILD_FUZZERS=ON \
        -DMARKORA_BUILD_TESTS=OFF -DMARKORA_BUILD_BENCHMARKS=OFF >/dev/null
fi
targets=()
for source in "$root"/fuzz/fuzz_*.cpp; do
    name=$(basename "$source" .cpp)
    targets+=("$name")
done
cmake --build "$build" --target "${targets[@]}"

mkdir -p "$build/findings"
# One fuzzer per core runs at a time; each writes its verdict to findings/<name>.failed.
run_one() {
    local name=$1 short=${1#fuzz_}
    local corpus="$build/corpus/$short"
    mkdir -p "$corpus"
    # The checked-in seeds are read, never written: new inputs go to the build's own corpus.
    local seeds=()
    [ -d "$root/fuzz/corpus/$short" ] && seeds+=("$root/fuzz/corpus/$short")
    local dict=()
    case "$short" in
    dimension_parser | gdt_detector | detected_feature) dict=(-dict="$root/fuzz/callouts.dict") ;;
    ocr_answer) dict=(-dict="$root/fuzz/ocr_answer.dict") ;;
    esac
    if ! QT_QPA_PLATFORM=offscreen "$build/fuzz/$name" -max_total_time="$seconds" -seed="$seed" \
        -artifact_prefix="$build/findings/$short-" -print_final_stats=0 "${dict[@]}" \
        "$corpus" "${seeds[@]}" >"$build/findings/$short.log" 2>&1; then
        touch "$build/findings/$short.failed"
    fi
}
jobs_at_once="${MARKORA_FUZZ_JOBS:-$(nproc)}"
rm -f "$build"/findings/*.failed
for name in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs_at_once" ]; do
        wait -n || true
    done
    echo "fuzz: $name for ${seconds} s"
    run_one "$name" &
done
wait
failed=0
for name in "${targets[@]}"; do
    short=${name#fuzz_}
    if [ -f "$build/findings/$short.failed" ]; then
        echo "fuzz: $name FAILED (log: $build/findings/$short.log)"
        tail -n 40 "$build/findings/$short.log"
        failed=1
    fi
done
exit $failed
