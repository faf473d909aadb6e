#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (ASan + UBSan) into build-fuzz/ and runs
# each in turn, one process at a time.
#
#   tools/fuzz-long.sh [--seconds N] [--merge] [target ...]   a long run (default 3600 s a target)
#   tools/fuzz-long.sh --smoke                                 20 s a target, as ./test runs it
#
# A long run starts from the seed corpus (tests/fuzz/corpus/<target>) and the inputs earlier
# runs found, and keeps what it finds new in build-fuzz/work/<target>/corpus; --merge then
# adds the inputs that reach new code to the seed corpus, for committing. The smoke keeps
# nothing. An input that crashes or breaks a checked rule is saved under
# build-fuzz/work/<target>/findings (copy it to tests/fuzz/reproducers/<target> once mended).
# Prints the executions and findings of each target; exits 1 when anything was found. Without
# clang and libFuzzer it says so and does nothing.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUIVO_FUZZ_BUILD_DIR:-$here/build-fuzz}"
# Every tests/fuzz/fuzz_<name>.cpp is a target, as tests/fuzz/CMakeLists.txt builds them.
targets_all=()
for f in "$here"/tests/fuzz/fuzz_*.cpp; do
  f="${f##*/fuzz_}"
  targets_all+=("${f%.cpp}")
done

seconds=3600
smoke=0
merge=0
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --smoke) smoke=1; seconds=20 ;;
    --seconds) seconds="$2"; shift ;;
    --merge) merge=1 ;;
    -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
    *) targets+=("$1") ;;
  esac
  shift
done
[ ${#targets[@]} -eq 0 ] && targets=("${targets_all[@]}")

# libFuzzer comes with clang's runtime libraries (libclang-rt-*-dev on Debian).
probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
if ! command -v clang++ >/dev/null 2>&1; then
  echo "[fuzz] skipped: clang++ is not installed"
  exit 0
fi
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }\n' > "$probe/probe.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" >"$probe/log" 2>&1; then
  echo "[fuzz] skipped: clang++ cannot link libFuzzer programs ($(head -n 1 "$probe/log"))"
  exit 0
fi

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DQUIVO_FUZZ=ON -DQUIVO_BUILD_BENCH=OFF >/dev/null || exit 1
fi
ninja -C "$build" "${targets[@]/#/fuzz_}" || exit 1

status=0
for t in "${targets[@]}"; do
  work="$build/work/$t"
  mkdir -p "$work/findings"
  if [ "$smoke" -eq 1 ]; then
    corpus="$probe/$t"
    mkdir -p "$corpus"
  else
    corpus="$work/corpus"
    mkdir -p "$corpus"
  fi
  seeds=("$here/tests/fuzz/corpus/$t")
  [ -d "$here/tests/fuzz/reproducers/$t" ] && seeds+=("$here/tests/fuzz/reproducers/$t")
  before="$(find "$work/findings" -type f | wc -l)"
  log="$work/last-run.log"
  # One process; the first folder receives what is new, the others are read.
  QT_QPA_PLATFORM=offscreen "$build/tests/fuzz/fuzz_$t" "$corpus" "${seeds[@]}" \
    -dict="$here/tests/fuzz/json.dict" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$work/findings/" -print_final_stats=1 >"$log" 2>&1
  rc=$?
  runs="$(grep -oE 'Done [0-9]+ runs' "$log" | tail -n 1 | grep -oE '[0-9]+')"
  [ -z "$runs" ] && runs="$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' | tail -n 1)"
  found=$(( $(find "$work/findings" -type f | wc -l) - before ))
  if [ "$rc" -ne 0 ] || [ "$found" -gt 0 ]; then
    status=1
    echo "[fuzz] $t: ${runs:-?} executions, FINDING (exit $rc); log: $log"
    grep -E 'ERROR|runtime error|broken:|SUMMARY|Test unit written' "$log" | head -n 8 | sed 's/^/    /'
  else
    echo "[fuzz] $t: ${runs:-?} executions in ${seconds}s, no findings"
  fi
  if [ "$merge" -eq 1 ] && [ "$smoke" -eq 0 ]; then
    "$build/tests/fuzz/fuzz_$t" -merge=1 "$here/tests/fuzz/corpus/$t" "$corpus" >"$work/merge.log" 2>&1 &&
      echo "[fuzz] $t: seed corpus now $(find "$here/tests/fuzz/corpus/$t" -type f | wc -l) inputs"
  fi
done
exit "$status"
