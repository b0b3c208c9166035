#!/bin/sh
# Errors a newcomer meets first name their likely cause and the next step, on
# standard error; standard output keeps the tools' own lines.
# usage: hints.sh HDRGEN DAVOD WORK_DIR
set -eu
hdrgen=$1 davod=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
cd "$work"
fail=0
expect() {  # name stream-text expected-substring
  case "$2" in
    *"$3"*) ;;
    *) echo "$1: expected [$3] in: $2"; fail=1 ;;
  esac
}

"$hdrgen" short >out 2>err || true
expect "short signature, stdout" "$(cat out)" "Error, signature string too short"
expect "short signature, hint" "$(cat err)" "hdrgen: a signature holds 8 to 40 printable characters; this one has 5"

# A file with no signature array: davod's line, then the causes.
printf 'no array in here, only text\n' >plain.bin
"$davod" plain.bin >out 2>err && { echo "davod branded a file with no array"; fail=1; }
expect "not found, stdout" "$(cat out)" "Signature string ("
expect "not found, hint" "$(cat err)" "davod: PLAIN.BIN holds no signature array with this signature: it is branded already"

# A path longer than the first argument holds: davod's line, then the ways
# that take any path.
folder=a-folder-whose-name-alone-is-nearly-as-long-as-the-longest-first-argument
mkdir "$folder"
cp plain.bin "$folder/prog.exe"
"$davod" "$folder/prog.exe" >out 2>err && { echo "davod took a path of 82 characters"; fail=1; }
expect "long path, stdout" "$(cat out)" "Error, 1st argument too long: at most 79 characters with its extension. Exiting..."
expect "long path, hint" "$(cat err)" "davod: the file to brand is named in at most 79 characters: run davod in the file's folder"
expect "long path, other ways" "$(cat err)" "davod --rebrand (a branded file) or davod --finish (a staged tree), which take any path"

# A program that is running: the system lets nobody open it for update.
# davod's lines, then why, and the same for a rebranding.
cp "$(command -v sleep)" running.exe
./running.exe 60 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
# Running once the file refuses a writer (at most 5 s).
tries=0
while { true >>running.exe; } 2>/dev/null && [ "$tries" -lt 100 ]; do
  tries=$((tries + 1))
  sleep 0.05
done
if [ "$tries" -ge 100 ]; then
  echo "skipped: this system lets a running program's file be opened for update"
else
  "$davod" running.exe >out 2>err && { echo "davod branded a running program"; fail=1; }
  expect "running, stdout" "$(cat out)" "Error - Can't open file (RUNNING.EXE)."
  expect "running, not found" "$(cat out)" "Signature string ("
  expect "running, hint" "$(cat err)" "davod: RUNNING.EXE is a program that is running now, and the system lets no one change it while it runs: brand it once it has stopped, or brand a copy and move the copy into its place"
  case "$(cat out)" in *running\ now*) echo "running: the hint went to standard output"; fail=1 ;; esac
  "$davod" --rebrand running.exe >out 2>err && { echo "davod rebranded a running program"; fail=1; }
  [ ! -s out ] || { echo "running, rebrand: standard output: $(cat out)"; fail=1; }
  expect "running, rebrand" "$(cat err)" "Error, running.exe not rebranded: cannot be opened for update (Text file busy)."
  expect "running, rebrand hint" "$(cat err)" "davod: running.exe is a program that is running now"

  # A protected program of a staged tree that is running: a copy of davod,
  # changed after its branding, kept running by waiting for a lock held by
  # another process.
  mkdir tree
  cp "$davod" tree/busy.exe
  printf 'X' >>tree/busy.exe
  cp plain.bin locked.bin
  flock locked.bin sleep 60 &
  holder=$!
  trap 'kill "$pid" "$holder" 2>/dev/null || true' EXIT
  tries=0
  while flock -n locked.bin true && [ "$tries" -lt 100 ]; do
    tries=$((tries + 1))
    sleep 0.05
  done
  DAVOD_LOCK_WAIT=60 ./tree/busy.exe locked.bin >/dev/null 2>&1 &
  runner=$!
  trap 'kill "$pid" "$holder" "$runner" 2>/dev/null || true' EXIT
  tries=0
  while { true >>tree/busy.exe; } 2>/dev/null && [ "$tries" -lt 100 ]; do
    tries=$((tries + 1))
    sleep 0.05
  done
  "$davod" --finish tree >out 2>err && { echo "davod finished a running program"; fail=1; }
  expect "running, finish" "$(cat err)" "Error, tree/busy.exe not finished: cannot be opened for update (Text file busy)."
  expect "running, finish hint" "$(cat err)" "davod: tree/busy.exe is a program that is running now"
  expect "running, finish summary" "$(cat out)" "1 not finished"
fi
exit "$fail"
