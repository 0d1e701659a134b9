#!/usr/bin/env bash
# Brings the translation catalogues (resources/translations/quavrel-thumbnailer_<language>.ts) up to date with the
# texts of the code, with Qt's lupdate from Debian's qt6-l10n-tools: new texts come in unfinished, texts no longer in
# the code go. Translate the new ones (with Qt Linguist, or in the file), then build: lrelease makes the .qm files.
# The tests (tests/translations) run this script on copies of the catalogues and fail while a text is untranslated.
#   Usage: scripts/update-translations.sh [LANGUAGE...]   (default: every catalogue there is)
# TS_DIR names another folder of catalogues to update (the tests' copies), LUPDATE another lupdate.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
lupdate="${LUPDATE:-$(command -v lupdate || true)}"
[ -n "$lupdate" ] || lupdate=/usr/lib/qt6/bin/lupdate
[ -x "$lupdate" ] || { echo "lupdate is missing: apt-get install qt6-l10n-tools" >&2; exit 1; }
catalogues="${TS_DIR:-$repo/resources/translations}"

cd "$repo"
languages=("$@")
if [ ${#languages[@]} -eq 0 ]; then
    for ts in "$catalogues"/quavrel-thumbnailer_*.ts; do
        [ -e "$ts" ] || continue
        name="${ts##*_}"
        languages+=("${name%.ts}")
    done
fi
for language in "${languages[@]}"; do
    # The code's texts: QCoreApplication::translate and tr, and core's UI_TEXT and texts::Translate (core/texts.h).
    "$lupdate" -silent -locations none -no-obsolete -source-language en -target-language "$language" \
        -tr-function-alias QT_TRANSLATE_NOOP+=UI_TEXT,translate+=Translate \
        -extensions cpp,h app core platform windows \
        -ts "$catalogues/quavrel-thumbnailer_${language}.ts"
done
