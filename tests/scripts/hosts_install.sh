#!/usr/bin/env bash
# Installs Mirn with the one command the README gives under "Using the plug-in", then checks that
# the hosts as Debian ships them find it in that folder, with their own discovery and scanners:
# - Ardour: its plug-in discovery (libardour, as on Ardour's first start or its Plugin Manager's
#   "Discover New/Updated") walks Ardour's default Linux VST folders and runs ardour-vst-scanner;
#   the scan log and cache must show the installed file as an instrument, 'VazI', 2 outputs,
#   1 MIDI input. ardour-vst-scanner is also run on the installed file by itself.
# - MusE: MusE itself, started without audio or display, walks its default folders and writes its
#   plug-in cache: the installed file, 'VazI', 2 outputs, 2500 parameters.
# - Qtractor: qtractor_plugin_scan reads the installed file (Qtractor's own folder walk needs JACK
#   and a display, so that is checked by hand).
# The command runs, without sudo, in a private mount namespace where a scratch folder covers the
# README's folder (or its nearest existing parent), so the machine's own folders are left alone.
# Arguments: the build folder and the source folder.
set -uo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)

# An AddressSanitizer-built module cannot be loaded into an uninstrumented process.
if [ "${MIRN_SANITIZE:-0}" = "1" ]; then
  echo "skipped: sanitizer build"
  exit 77
fi

ardour_lib=$(ls -d /usr/lib/ardour[0-9]* 2>/dev/null | sort -V | tail -n 1)
qtractor_scan=$(ls /usr/lib/*/qtractor/qtractor_plugin_scan /usr/lib/qtractor/qtractor_plugin_scan \
  2>/dev/null | head -n 1)
if [ -z "$ardour_lib" ] || [ ! -x "$ardour_lib/ardour-vst-scanner" ]; then
  echo "skipped: ardour-vst-scanner not installed (Debian package ardour)"
  exit 77
fi
if ! command -v muse >/dev/null || ! command -v muse_plugin_scan >/dev/null; then
  echo "skipped: MusE not installed (Debian package muse)"
  exit 77
fi
if [ -z "$qtractor_scan" ]; then
  echo "skipped: qtractor_plugin_scan not installed (Debian package qtractor)"
  exit 77
fi
if ! unshare --mount --map-root-user true 2>/dev/null; then
  echo "skipped: no private mount namespace (unshare --mount --map-root-user)"
  exit 77
fi

# The README's command: the one line inside a code block of "Using the plug-in" naming the module.
install=$(awk '/^## /{section=$0; next}
  section == "## Using the plug-in" && /^```/{block = !block; next}
  section == "## Using the plug-in" && block && /build\/Mirn\.so/' "$source/README.md")
if [ "$(grep -c . <<<"$install")" -ne 1 ]; then
  echo "FAIL: README.md's \"Using the plug-in\" should hold one command copying build/Mirn.so;" \
    "found: ${install:-none}"
  exit 1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/work" "$scratch/system" "$scratch/runtime"
chmod 700 "$scratch/runtime"
# The command names build/Mirn.so relative to the top of the repository.
ln -s "$build" "$scratch/work/build"

# The folder is the command's last word; a leading ~ is the (scratch) home.
folder=${install##* }
folder=${folder%/}
folder=${folder/#\~/$scratch/home}
folder=${folder/#\$HOME/$scratch/home}
case $folder in
  /*) ;;
  *) echo "FAIL: the README's install command ends in '$folder', not a folder"; exit 1 ;;
esac

# Everything below runs in the private mount namespace.
read -r -d '' inner <<'INNER'
set -uo pipefail
cover=$folder
while [ ! -d "$cover" ]; do cover=$(dirname "$cover"); done
case $cover in
  "$HOME"|"$HOME"/*) ;;
  /|/usr|/usr/lib|/etc|/tmp)
    echo "FAIL: would have to cover $cover to install into $folder"; exit 1 ;;
  *) mount --bind "$scratch/system" "$cover" || { echo "FAIL: cannot cover $cover"; exit 1; } ;;
esac
cd "$scratch/work"
echo "+ ${install//sudo /}"
bash -c "${install//sudo /}" || { echo "FAIL: the README's install command failed"; exit 1; }
module=$folder/Mirn.so
[ -f "$module" ] || { echo "FAIL: the command did not put Mirn.so into $folder"; exit 1; }

failures=0
fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}
# expect <file> <what> <pattern>: the file holds a line matching the (basic) regular expression.
expect() {
  grep -q -- "$3" "$1" || fail "$2 ($3)"
}
quoted=$(sed 's/[.[\*^$]/\\&/g' <<<"$module")

# Ardour's scanner by itself, then Ardour's discovery of its default folders. The scanner keeps
# what it read in a cache file Ardour reads back (vst/<hash>-x64.v2i).
ardour_cache() {
  local cache
  cache=$(grep -l "binary=\"$quoted\"" "$XDG_CACHE_HOME/$ardour"/vst/*.v2i 2>/dev/null | head -n 1)
  if [ -z "$cache" ]; then
    fail "$1 left no Ardour cache file for $module"
    return
  fi
  expect "$cache" "$1: Ardour's cache of $module lacks the instrument" \
    '<VST2Info id="1449228873" name="Mirn" creator="Tolm" category="Instrument" .*n_inputs="2" n_outputs="2" n_midi_inputs="1" n_midi_outputs="0" is_instrument="1" .*has_editor="1"'
}
LD_LIBRARY_PATH=$ardour_lib timeout 120 "$ardour_lib/ardour-vst-scanner" -f "$module" \
  > "$scratch/ardour-scanner.txt" 2>&1
status=$?
[ $status -eq 0 ] || { cat "$scratch/ardour-scanner.txt"; fail "ardour-vst-scanner exited with $status"; }
ardour_cache "ardour-vst-scanner"
rm -rf "$XDG_CACHE_HOME/$ardour" "$XDG_CONFIG_HOME/$ardour"

if ! c++ -std=c++17 -Wall -Wextra -o "$scratch/ardour_discover" "$source/tests/scripts/ardour_discover.cpp" \
  "$ardour_lib/libardour.so" -Wl,-rpath,"$ardour_lib" > "$scratch/ardour-build.txt" 2>&1; then
  cat "$scratch/ardour-build.txt"
  fail "ardour_discover.cpp does not build against $ardour_lib/libardour.so"
else
  # The variables Ardour's own start script sets.
  LD_LIBRARY_PATH=$ardour_lib ARDOUR_DLL_PATH=$ardour_lib ARDOUR_DATA_PATH=/usr/share/$ardour \
    ARDOUR_CONFIG_PATH=/etc/$ardour timeout 300 "$scratch/ardour_discover" > "$scratch/ardour-discover.txt" 2>&1
  status=$?
  [ $status -eq 0 ] || { cat "$scratch/ardour-discover.txt"; fail "Ardour's discovery exited with $status"; }
  config=$XDG_CONFIG_HOME/$ardour/config
  [ -f "$config" ] && grep 'plugin-path-lxvst' "$config" | sed 's/^ */Ardour: /'
  log=$XDG_CONFIG_HOME/$ardour/plugin_metadata/scan_log
  if [ ! -f "$log" ]; then
    fail "Ardour's discovery left no scan log"
  else
    # scan-result 0: scanned and loaded; 1 would be "new" (seen, not scanned).
    expect "$log" "Ardour's discovery did not find and scan $module" \
      "<PluginScanLogEntry type=\"LXVST\" path=\"$quoted\" .*scan-result=\"0\""
  fi
  ardour_cache "Ardour's discovery"
fi

# MusE: started with the dummy audio driver and no display, it walks its plug-in folders and
# writes its cache before it sets up audio; it is stopped then.
muse_cache=$XDG_CACHE_HOME/MusE/MusE/scanner/linux_vst_plugins.scan
QT_QPA_PLATFORM=offscreen timeout -s KILL 120 muse -a -F > "$scratch/muse.txt" 2>&1 &
muse_pid=$!
for _ in $(seq 600); do
  grep -q 'Init audio' "$scratch/muse.txt" && break
  kill -0 $muse_pid 2>/dev/null || break
  sleep 0.1
done
kill $muse_pid 2>/dev/null
wait $muse_pid 2>/dev/null
if [ ! -f "$muse_cache" ]; then
  tail -n 20 "$scratch/muse.txt"
  fail "MusE wrote no Linux VST cache"
else
  expect "$muse_cache" "MusE's discovery did not find $module" "<plugin file=\"$quoted\" label=\"Mirn\">"
  expect "$muse_cache" "MusE's cache lacks the unique ID 'VazI'" '<uniqueID>1449228873</uniqueID>'
  expect "$muse_cache" "MusE's cache lacks 2500 parameters" '<ctlInports>2500</ctlInports>'
  expect "$muse_cache" "MusE's cache lacks two audio outputs" '<outports>2</outports>'
fi

# Qtractor's scanner reads "<type>:<file>" lines and answers one line per plug-in:
# type|name|audio in:out|MIDI in:out|controls in:out|modes|file|index|unique ID.
printf 'VST2:%s\n' "$module" | timeout 120 "$qtractor_scan" > "$scratch/qtractor.txt" 2>&1
expected="VST|Mirn|2:2|1:0|2500:0|GUI,RT|$module|0|0x56617a49"
grep -qxF -- "$expected" "$scratch/qtractor.txt" || {
  cat "$scratch/qtractor.txt"
  fail "qtractor_plugin_scan did not answer $expected"
}

[ $failures -eq 0 ] || exit 1
echo "Ardour, MusE and Qtractor found Mirn in $folder"
INNER

env -u DISPLAY HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" \
  XDG_CACHE_HOME="$scratch/home/.cache" XDG_DATA_HOME="$scratch/home/.local/share" \
  XDG_RUNTIME_DIR="$scratch/runtime" scratch="$scratch" build="$build" source="$source" \
  install="$install" folder="$folder" ardour_lib="$ardour_lib" ardour="${ardour_lib##*/}" \
  qtractor_scan="$qtractor_scan" unshare --mount --map-root-user bash -c "$inner"
