#!/usr/bin/env bash
# The picture in the README: sarvik-view lists a real search over samples/ (検索 in *.c and *.txt,
# each entry with its line's text) through the DLL under Wine, in a Wine desktop on a virtual X
# display, with a Japanese font for Wine's interface; the desktop is grabbed into a PNG.
#   tools/screenshot.sh [--built] [OUTPUT]     (OUTPUT: docs/sarvik-view.png)
# --built takes the build tree as it is, built already (the test command's tests may be loading
# its DLL meanwhile), instead of installing what is missing and building it first.
# Fails when the window lists nothing or no picture is written. Uses the 32-bit build where 32-bit
# Wine runs, else the 64-bit one.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/wine-env.sh
built=0
if [ "${1:-}" = --built ]; then built=1; shift; fi
[ "$built" = 1 ] || tools/install-deps.sh
out=$(realpath -m "${1:-docs/sarvik-view.png}")
wine_choose_tree || exit 1
[ "$built" = 1 ] || tools/build.sh "$tree" >/dev/null
build=$PWD/build/$tree
wine_use "$build" "$tree"
# A prefix of its own, which draws windows (the tests' prefix draws none), and a folder of its own
# for the DLL and the sarvik.ini beside it.
export WINEPREFIX=$build/view-prefix
view=$build/view
mkdir -p "$view" "$(dirname "$out")"
cp "$build/sarvik.dll" "$view/sarvik.dll"

# A display no one else uses.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1000x640x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'wine_stop; kill "$xvfb" 2>/dev/null || true' EXIT
export DISPLAY=:$display
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

[ -f "$WINEPREFIX/system.reg" ] || wine_start
# Wine's own interface font has no kana or kanji: its dialog fonts become IPAGothic.
for face in "MS Shell Dlg" "MS Shell Dlg 2" "Tahoma" "MS UI Gothic"; do
  wine_run reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
    /v "$face" /d IPAGothic /f >/dev/null 2>&1
done

win() { wine_run winepath -w "$1" 2>/dev/null; }
sgrep=$(win "$build/sgrep.exe")
samples=$(win "$PWD/samples")
{
  printf '[Config]\r\nMessageOutput=1\r\nEntryText=1\r\n'
  printf 'GrepCommand="%s" /N /I /P /S\r\n' "$sgrep"
  printf 'Command=&EXEC "C:\\Program Files\\Notepad++\\notepad++.exe" -n%%d %%s\r\n'
} | iconv -f UTF-8 -t UTF-16 >"$view/sarvik.ini"

done_file=$view/done
rm -f "$done_file" "$out"
log=$view/view.log
(cd samples && wine_run explorer "/desktop=sarvik,960x600" "$(win "$build/sarvik-view.exe")" \
  --dll "$(win "$view/sarvik.dll")" --done "$(win "$done_file")" \
  "\"$samples\" 検索 *.c *.txt" >"$log" 2>&1) &
for _ in $(seq 600); do [ -f "$done_file" ] && break; sleep 0.1; done
sleep 1  # the last rows painted
import -display ":$display" -window root -crop 960x600+0+0 +repage "$out"
listed=$(sed -n 's/^listed \([0-9]*\).*/\1/p' "$log" | tail -n 1)
if [ "${listed:-0}" -gt 0 ] && [ -s "$out" ]; then
  echo "sarvik-view listed $listed entries; picture: $out"
else
  echo "sarvik-view did not list (listed: ${listed:-nothing}); see $log" >&2
  exit 1
fi
