#!/usr/bin/env bash
# Loads build/Mirn.so in a real host's plug-in scanner (MusE's muse_plugin_scan, Debian package
# "muse") and checks what the scanner reports: the unique ID 'VazI', the names, 2500 parameters,
# stereo in and out. Arguments: the build folder and the source folder.
set -uo pipefail
build=$1

# An AddressSanitizer-built module cannot be loaded into an uninstrumented process.
if [ "${MIRN_SANITIZE:-0}" = "1" ]; then
  echo "skipped: sanitizer build"
  exit 77
fi
if ! command -v muse_plugin_scan >/dev/null; then
  echo "skipped: muse_plugin_scan not installed (Debian package muse)"
  exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# MusE keeps its configuration and caches under the home and XDG folders: point them all here.
export HOME=$scratch XDG_CONFIG_HOME=$scratch/config XDG_CACHE_HOME=$scratch/cache \
  XDG_DATA_HOME=$scratch/data XDG_RUNTIME_DIR=$scratch/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

report=$scratch/report.xml
: > "$report" # the scanner writes only into a file that exists already
# Type 16 = Linux VST; -p also lists the ports (parameters). It exits 0 even when loading fails,
# so the report is what tells.
timeout 120 muse_plugin_scan -t 16 -p -f "$build/Mirn.so" -o "$report"
status=$?
if [ $status -ne 0 ]; then
  echo "FAIL: muse_plugin_scan exited with $status"
  exit 1
fi

failures=0
expect() {
  local what=$1 pattern=$2
  if ! grep -q -- "$pattern" "$report"; then
    echo "FAIL: the report lacks $what ($pattern)"
    failures=$((failures + 1))
  fi
}
expect "the plug-in element" '<plugin file=".*Mirn.so" label="Mirn">'
expect "the unique ID 'VazI'" '<uniqueID>1449228873</uniqueID>'
expect "the name" '<name>Mirn</name>'
expect "the maker" '<maker>Tolm</maker>'
expect "the VST version" '<apiVersionMajor>2400</apiVersionMajor>'
expect "2500 parameters" '<ctlInports>2500</ctlInports>'
expect "two audio inputs" '<inports>2</inports>'
expect "two audio outputs" '<outports>2</outports>'
ports=$(grep -c '<port ' "$report")
if [ "$ports" -ne 2504 ]; then
  echo "FAIL: $ports ports listed, expected 2504 (2 in, 2 out, 2500 parameters)"
  failures=$((failures + 1))
fi
if [ $failures -ne 0 ]; then
  head -n 25 "$report"
  exit 1
fi
echo "MusE's scanner read Mirn: ID 1449228873, 2500 parameters"
