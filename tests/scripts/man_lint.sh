#!/bin/sh
# Renders a manual page with every groff warning enabled; any warning fails.
# usage: man_lint.sh PAGE
set -eu
command -v groff >/dev/null 2>&1 || { echo "groff not installed"; exit 77; }
section=${1##*.}
warnings=$(groff -ww -z -man "$1" 2>&1)
if [ -n "$warnings" ]; then
  echo "$warnings"
  exit 1
fi
# The page renders to text with its name in the header.
name=$(basename "$1" ".$section" | tr '[:lower:]' '[:upper:]')
groff -man -Tutf8 "$1" 2>/dev/null | head -n 1 | grep -q "$name($section)"
echo "$1: no warnings"
