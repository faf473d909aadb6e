#!/usr/bin/env bash
# The Windows pieces, checked on Linux: the host's Win32 layer and resources cross-built with
# MinGW and run under Wine, the installer runner's rules, and the NSIS installer (built, and
# under Wine installed, upgraded and uninstalled). Without a usable Wine the builds still run
# and the Wine runs are skipped with the reason printed.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
win="$root/host/windows"
work="$(mktemp -d /tmp/quivo-windows-tests.XXXXXX)"
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "[windows] FAIL: $*"; status=1; }
step() { echo "[windows] $*"; }
cxx="nice -n 10 g++"
mingw="nice -n 10 x86_64-w64-mingw32-g++-posix"

for tool in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-windres makensis python3 pkg-config cmake; do
  command -v "$tool" >/dev/null || { echo "[windows] FAIL: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done

step "portable rules (native)"
$cxx -std=c++20 -Wall -Wextra -Werror -I"$win" -o "$work/winhost" "$here/test_winhost.cpp" "$win/WinHost.cpp" "$win/InstallerPolicy.cpp" "$win/RawSpooler.cpp" &&
  "$work/winhost" || fail "portable rules"

step "installer runner through its interface (native, Qt)"
moc=/usr/lib/qt6/libexec/moc
{ "$moc" "$here/tst_pinnedinstallerrunner.cpp" -o "$work/tst_pinnedinstallerrunner.moc" &&
  $cxx -std=c++20 -fPIC -Wall -Werror -I"$work" -I"$win" -I"$root/src/core" -I/usr/include/qcoro6/qcoro -I/usr/include/qcoro6 \
    -o "$work/tst_pinnedinstallerrunner" "$here/tst_pinnedinstallerrunner.cpp" "$win/InstallerPolicy.cpp" \
    $(pkg-config --cflags --libs Qt6Core Qt6Test) &&
  "$work/tst_pinnedinstallerrunner" -silent; } || fail "installer runner"

step "icon, version resource and manifest"
res_ok=0
{ $cxx -std=c++20 -fPIC -Wall -Werror -o "$work/make_icon" "$win/make_icon.cpp" $(pkg-config --cflags --libs Qt6Gui Qt6Svg) &&
  "$work/make_icon" "$root/assets/images/logo.svg" "$work/quivo.ico" &&
  cmake -DOUT="$work" -DVERSION=1.0.0 -DBUILD_NUMBER=1 -DICON="$work/quivo.ico" -P "$win/resources.cmake" &&
  python3 "$here/check_manifest.py" "$work/quivo.manifest" &&
  x86_64-w64-mingw32-windres -O coff -o "$work/quivo.res.o" "$work/quivo.rc" && res_ok=1; } || fail "resources"
# A version that the numeric resource cannot hold is refused at configure time.
if cmake -DOUT="$work/bad" -DVERSION=1.0 -DBUILD_NUMBER=1 -DICON=x -P "$win/resources.cmake" >/dev/null 2>&1; then
  fail "version 1.0 was accepted for the version resource"
fi

step "Win32 layer cross-compiled"
libs=(-ldwmapi -lshcore -lwintrust -lcrypt32 -lole32 -lversion -lshell32 -lwinspool)
exe="$work/winhost.exe"
if [ "$res_ok" = 1 ]; then
  $mingw -std=c++20 -Wall -Wextra -Werror -static -O1 -DQUIVO_TEST_RESOURCES -I"$win" -o "$exe" \
    "$here/test_winhost.cpp" "$win/WinHost.cpp" "$win/InstallerPolicy.cpp" "$win/RawSpooler.cpp" "$work/quivo.res.o" "${libs[@]}" || fail "cross-compile"
else
  fail "cross-compile skipped: the resources did not build"
fi

step "installer script"
stage="$work/stage"
mkdir -p "$stage/data" "$stage/platforms" "$stage/styles"
for f in QUIVO.exe data/app.so Qt6Core.dll Qt6Gui.dll Qt6Quick.dll platforms/qwindows.dll styles/qmodernwindowsstyle.dll; do
  echo "placeholder $f" > "$stage/$f"
done
nsis() { makensis -V2 -WX -DSTAGE="$1" -DVERSION=1.0.0 -DBUILD_NUMBER="$2" -DICON="$work/quivo.ico" -DOUTFILE="$3" "$root/packaging/windows/quivo.nsi"; }
nsis "$stage" 1 "$work/quivo-1.0.0+1-installer.exe" >/dev/null || fail "makensis"
# Build 2 drops a plug-in: the upgrade must not leave the old one behind.
cp -r "$stage" "$work/stage2" && rm "$work/stage2/styles/qmodernwindowsstyle.dll"
nsis "$work/stage2" 2 "$work/quivo-1.0.0+2-installer.exe" >/dev/null || fail "makensis (build 2)"
mkdir -p "$work/stage-without-app" && echo x > "$work/stage-without-app/QUIVO.exe"
if nsis "$work/stage-without-app" 1 "$work/broken-installer.exe" >/dev/null 2>&1; then
  fail "an installer was built from a stage without data/app.so"
fi

# Wine: its own prefix, kept between runs (the first run takes a few seconds to make it).
wine=/usr/lib/wine/wine64
export WINEDEBUG=-all WINEPREFIX="${QUIVO_WINEPREFIX:-${XDG_CACHE_HOME:-${HOME:-/root}/.cache}/quivo/wine-prefix}"
mkdir -p "$(dirname "$WINEPREFIX")"
wine_reason=""
if [ ! -x "$wine" ]; then
  wine_reason="$wine is missing"
elif ! out="$(timeout 120 "$wine" cmd /c echo wine-ok 2>&1)" || [[ "$out" != *wine-ok* ]]; then
  wine_reason="Wine does not run programs here: $(printf '%s' "$out" | tail -n 2 | tr '\n' ' ')"
fi
if [ -n "$wine_reason" ]; then
  echo "[windows] SKIPPED the Wine runs: $wine_reason"
else
  # A display lets the window cases run; without one they are skipped inside (and say so).
  display=()
  if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then display=(xvfb-run -a); fi
  if [ -f "$exe" ]; then
    step "Win32 layer under Wine"
    signed=()
    if command -v osslsigncode >/dev/null && command -v openssl >/dev/null; then
      openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" -days 2 \
        -subj "/CN=Quivo Test/O=Quivo/C=IN" >/dev/null 2>&1 &&
        osslsigncode sign -certs "$work/cert.pem" -key "$work/key.pem" -n Quivo -in "$exe" -out "$work/signed.exe" >/dev/null &&
        python3 -c 'import sys; d=bytearray(open(sys.argv[1],"rb").read()); d[0x1800]^=0xff; open(sys.argv[2],"wb").write(d)' \
          "$work/signed.exe" "$work/tampered.exe" &&
        signed=(--signed "Z:$work/signed.exe" "Z:$work/tampered.exe") || fail "test signing"
    else
      echo "[windows] SKIPPED the signed-file cases: osslsigncode or openssl is missing"
    fi
    [ ${#signed[@]} -gt 0 ] && step "  with a test-signed and a tampered copy"
    (cd "$work" && "${display[@]}" "$wine" "$exe" "${signed[@]}" 2>/dev/null) > "$work/winhost.log"
    rc=$?
    sed 's/^/    /' "$work/winhost.log"
    [ "$rc" -eq 0 ] || fail "Win32 layer under Wine"
    grep -q stdout-still-redirected "$work/winhost.log" || fail "output of the console case did not arrive"
  fi

  if [ -f "$work/quivo-1.0.0+1-installer.exe" ]; then
    step "installer under Wine: install, upgrade, uninstall"
    python3 "$here/check_installer.py" "$wine" "$work" || fail "installer under Wine"
  fi
fi

if [ "$status" -eq 0 ]; then step "all Windows checks passed"; else step "Windows checks FAILED"; fi
exit "$status"
