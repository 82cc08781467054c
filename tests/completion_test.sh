#!/usr/bin/env bash
# The bash completion offers whole names, spaces and all: after -o and --check the folders, after
# -i and as the list the files. Usage: completion_test.sh COMPLETION_SCRIPT
set -euo pipefail
source "$1"
cd "$(mktemp -d)"
trap 'rm -rf "$PWD"' EXIT
mkdir 'moje listy' 'moje wyniki'
touch 'moja lista.txt'

# Completes the words given, the last being the one under the cursor; prints one offer a line.
offers() {
  COMP_WORDS=(klasyfikator "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _klasyfikator
  printf '%s\n' "${COMPREPLY[@]}" | sort
}

expect() {
  local what=$1 expected=$2 found=$3
  [[ $found == "$expected" ]] || { printf '%s: offered\n%s\nexpected\n%s\n' "$what" "$found" "$expected"; exit 1; }
}

expect "-o mo" $'moje listy\nmoje wyniki' "$(offers -o mo)"
expect "--output-dir=moje\\ l" 'moje listy' "$(offers --output-dir = 'moje l')"
expect "--check=moje\\ w" 'moje wyniki' "$(offers --check = 'moje w')"
expect "--che" '--check=' "$(offers --che)"
expect "-i moja" 'moja lista.txt' "$(offers -i moja)"
expect "a list as an operand" 'moja lista.txt' "$(offers -s moja)"
expect "--su" '--summary' "$(offers --su)"
echo "completion keeps names with spaces whole"
