#!/usr/bin/env bash
# Collects the program's messages into po/klasyfikator.pot and merges them into each language's
# catalogue (po/LANG.po), where new ones then wait for their translation. Run after changing a
# message; CI runs it with --check, which fails when the committed files are not up to date.
set -euo pipefail
cd "$(dirname "$0")/.."
pot=po/klasyfikator.pot
fresh=$(mktemp)
trap 'rm -f "$fresh" "$fresh.po" "$fresh.js"' EXIT
git ls-files 'src/*.cpp' 'src/*.hpp' | grep -v '_test\.cpp$' | LC_ALL=C sort |
  xgettext --files-from=- --from-code=UTF-8 --language=C++ --keyword=_ --keyword=N_ \
    --keyword=translatedPlural:1,2 --keyword=countOf:1,2 --add-comments=TRANSLATORS: \
    --add-location=file --sort-by-file --omit-header -o "$fresh"
# The page's own words, in its script, after the program's.
xgettext --from-code=UTF-8 --language=JavaScript --keyword=_ --add-location=file --omit-header \
  -o "$fresh.js" web/page.js
msgcat --use-first -o "$fresh" "$fresh" "$fresh.js"
if [[ ${1:-} == --check ]]; then
  diff -u <(sed 1,/^$/d "$pot") "$fresh" || { echo "po/klasyfikator.pot is not up to date: run po/update.sh" >&2; exit 1; }
  for po in po/*.po; do
    msgmerge --quiet --no-fuzzy-matching -o "$fresh.po" "$po" "$pot"
    diff -u "$po" "$fresh.po" >/dev/null || { echo "$po lacks messages of po/klasyfikator.pot: run po/update.sh" >&2; exit 1; }
  done
  exit 0
fi
{
  printf '%s\n' '# The messages of klasyfikator, to be translated.' \
    '# Copyright (C) 2026 the klasyfikator developers. MIT License.' \
    'msgid ""' 'msgstr ""' '"Project-Id-Version: klasyfikator 1.0.0\n"' \
    '"MIME-Version: 1.0\n"' '"Content-Type: text/plain; charset=UTF-8\n"' \
    '"Content-Transfer-Encoding: 8bit\n"' ''
  cat "$fresh"
} >"$pot"
for po in po/*.po; do
  [[ -e $po ]] || continue
  msgmerge --quiet --update --backup=none "$po" "$pot"
done
