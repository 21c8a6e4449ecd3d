#!/usr/bin/env bash
# What the package says about the program, checked with the tools a
# distribution checks it with: the AppStream metainfo validates pedantically
# and says what the program is (its summary, licence, desktop entry, the
# screenshots of docs/, the program it provides, its keyboard control and this
# version's release); the desktop entry validates; the manual page has no
# remark of any level from mandoc and reads cleanly through man; the change
# notes of CHANGELOG.md are what debian/changelog says, a Debian changelog of
# this version that dpkg reads; and the copyright file names the licence of
# the font the program embeds.
set -euo pipefail

: "${DAYWELL_SOURCE_DIR:?the source directory}"
: "${DAYWELL_BUILD_DIR:?the build directory, which writes the metainfo}"

source "$(dirname "${BASH_SOURCE[0]}")/common.bash"

work_folder
data=$DAYWELL_SOURCE_DIR/data
version=$(sed -n 's/^project(daywell VERSION \([0-9.]*\).*/\1/p' "$DAYWELL_SOURCE_DIR/CMakeLists.txt")

# 1. AppStream: the metainfo the build writes from data/daywell.metainfo.xml.in
# is valid by the strictest reading, offline. The one remark it may make is
# that the id's top-level domain is a placeholder it does not know.
metainfo=$(ls "$DAYWELL_BUILD_DIR"/metainfo/*.metainfo.xml)
id=$(basename "$metainfo" .metainfo.xml)
identity=$(cmake -P "$DAYWELL_SOURCE_DIR/cmake/PackageIdentity.cmake" 2>&1)
[[ $id == "$(sed -n 's/^APPSTREAM_ID=//p' <<<"$identity")" ]] || fail "the metainfo's file is named $id:"$'\n'"$identity"
homepage=$(sed -n 's/^HOMEPAGE=//p' <<<"$identity")
status=0
report=$(appstreamcli validate --no-net --pedantic --no-color "$metainfo" 2>&1) || status=$?
remarks=$(grep -E '^ *[EWIP]: ' <<<"$report" | grep -v ' cid-maybe-not-rdns ' || true)
[[ $status == 0 && -z $remarks ]] || fail "appstreamcli validate --pedantic (status $status):"$'\n'"$report"

# ...and it says what the program is, read back by python's XML parser.
release_date=$(sed -n "s/^## $version (\(.*\))\$/\1/p" "$DAYWELL_SOURCE_DIR/CHANGELOG.md")
python3 - "$metainfo" "$id" "$version" "$DAYWELL_SOURCE_DIR" "$release_date" "$homepage" <<'PY' || fail "the metainfo's content"
import os, sys
import xml.etree.ElementTree as ET
path, want_id, version, source, release_date, homepage = sys.argv[1:]
root = ET.parse(path).getroot()
errors = []
def text(tag):
    node = root.find(tag)
    return "" if node is None else "".join(node.itertext()).strip()
def check(ok, message):
    if not ok:
        errors.append(message)
check(root.get("type") == "desktop-application", f"component type {root.get('type')}")
check(text("id") == want_id, f"id {text('id')} in a file named for {want_id}")
check(text("name") == "Daywell", f"name {text('name')}")
check(text("url[@type='homepage']") == homepage, f"homepage {text('url')}, debian/control's domain gives {homepage}")
check(text("summary") == "Tells how long you have been sober", f"summary {text('summary')}")
description = " ".join(text("description").split())
for words in ("how long they have been sober", "keyboard only", "terminal", "--print"):
    check(words in description, f"the description does not say '{words}'")
check("GPL-2.0" in text("project_license"), f"project licence {text('project_license')}")
launchable = root.find("launchable")
check(launchable is not None and launchable.get("type") == "desktop-id"
      and os.path.exists(os.path.join(source, "data", launchable.text.strip())),
      "the launchable is not the desktop entry in data/")
check([b.text for b in root.findall("provides/binary")] == ["daywell"], "provides/binary is not daywell")
controls = [c.text for c in root.iter("control")]
check(controls == ["keyboard"], f"the controls are {controls}, not the keyboard alone")
images = [i.text.strip() for i in root.findall("screenshots/screenshot/image")]
check(len(images) == 2, f"{len(images)} screenshots")
for image in images:
    name = image.rsplit("/", 1)[-1]
    check(image == f"{homepage}docs/{name}" and os.path.exists(os.path.join(source, "docs", name)),
          f"the screenshot {image} is not one of docs/")
releases = [(r.get("version"), r.get("date")) for r in root.findall("releases/release")]
check(releases[:1] == [(version, release_date)],
      f"the latest release is {releases[:1]}; CHANGELOG.md has {version} of {release_date}")
for error in errors:
    print("FAIL:", error, file=sys.stderr)
sys.exit(1 if errors else 0)
PY

# 2. The desktop entry.
report=$(desktop-file-validate "$data/daywell.desktop" 2>&1) || fail "desktop-file-validate: $report"
[[ -z $report ]] || fail "desktop-file-validate: $report"

# 3. The manual page: nothing from mandoc's lint at any level (style
# included), a full date in .TH, and man renders it without a warning.
status=0
report=$(mandoc -T lint -W all "$data/daywell.1" 2>&1) || status=$?
[[ $status == 0 && -z $report ]] || fail "mandoc -T lint (status $status):"$'\n'"$report"
th_date=$(awk '$1 == ".TH" { print $4; exit }' "$data/daywell.1" | tr -d '"')
date -d "$th_date" +%F >/dev/null 2>&1 && [[ $th_date =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] ||
    fail "the manual page's date '$th_date' is not a full date"
warnings=$(MANWIDTH=80 man --warnings -l "$data/daywell.1" 2>&1 >/dev/null)
[[ -z $warnings ]] || fail "man --warnings:"$'\n'"$warnings"
page=$(MANWIDTH=80 man -l "$data/daywell.1" 2>/dev/null | col -b)
footer=$(tail -n 1 <<<"$page")
[[ $footer == *"Daywell $version"*"$th_date"* ]] || fail "the page's footer is '$footer'"
if grep -n -P '[\x00-\x08\x0b-\x1f]|\\[a-z(]' <<<"$page"; then
    fail "the rendered page holds control characters or unread escapes"
fi

# 4. The change notes of CHANGELOG.md become a Debian changelog that dpkg
# reads: its latest entry is this version, signed by debian/control's
# Maintainer with a valid date, and no line is over 80; and debian/changelog
# is that changelog, byte for byte.
cmake "-DOUT=$work/changelog" -P "$DAYWELL_SOURCE_DIR/cmake/DebianChangelog.cmake" ||
    fail "DebianChangelog.cmake failed"
cmp -s "$work/changelog" "$DAYWELL_SOURCE_DIR/debian/changelog" ||
    fail "debian/changelog is not what CHANGELOG.md and debian/control give (cmake -P cmake/DebianChangelog.cmake writes it):"$'\n'"$(diff "$DAYWELL_SOURCE_DIR/debian/changelog" "$work/changelog" || true)"
[[ $(dpkg-parsechangelog --file "$work/changelog" --show-field Maintainer) == "$(sed -n 's/^MAINTAINER=//p' <<<"$identity")" ]] ||
    fail "the changelog is not signed by debian/control's Maintainer"
parsed=$(dpkg-parsechangelog --file "$work/changelog" --show-field Version 2>&1) ||
    fail "dpkg-parsechangelog: $parsed"
[[ $parsed == "$version" ]] || fail "the changelog's latest version is '$parsed', the project is $version"
[[ $(dpkg-parsechangelog --file "$work/changelog" --show-field Date) == "$(date -u -R -d "$release_date")" ]] ||
    fail "the changelog's date is not that of CHANGELOG.md ($release_date)"
# Every word of the release's notes is in the entry, in order.
notes=$(sed -n "/^## $version /,/^## /p" "$DAYWELL_SOURCE_DIR/CHANGELOG.md" | sed '1d; /^## /d' | tr -d '`*' | sed 's/^- //' | tr -s ' \n' '\n\n')
entry=$(dpkg-parsechangelog --file "$work/changelog" --show-field Changes | sed '/^ *daywell (/d; /^ *\.$/d; s/^ *\* //; s/^ *//' | tr -s ' \n' '\n\n')
[[ $(grep -v '^$' <<<"$notes") == $(grep -v '^$' <<<"$entry") ]] ||
    fail "the changelog entry is not the release's notes:"$'\n'"$(diff <(echo "$notes" | grep -v '^$') <(echo "$entry" | grep -v '^$') || true)"
if awk 'length > 80 { bad = 1 } END { exit !bad }' "$work/changelog"; then
    fail "the changelog has lines over 80 columns"
fi

# 5. The copyright file: DEP-5, with a paragraph for the font's glyphs under
# the GPL version 2, whose licence text it carries.
python3 - "$DAYWELL_SOURCE_DIR/debian/copyright" <<'PY' || fail "debian/copyright"
import sys
paragraphs, current = [], {}
key = None
for line in open(sys.argv[1], encoding="utf-8").read().split("\n"):
    if not line.strip():
        if current:
            paragraphs.append(current)
        current, key = {}, None
    elif line[0] in " \t":
        current[key] += "\n" + line.strip()
    else:
        key, _, value = line.partition(":")
        current[key] = value.strip()
if current:
    paragraphs.append(current)
errors = []
if not paragraphs[0].get("Format", "").startswith("https://www.debian.org/doc/packaging-manuals/copyright-format/1.0"):
    errors.append("the first paragraph is not a DEP-5 header")
font = [p for p in paragraphs[1:] if "Files" in p and "pc_font_data" in p["Files"]]
if not font:
    errors.append("no Files paragraph for the embedded font")
else:
    if font[0].get("License", "").split("\n")[0] != "GPL-2":
        errors.append(f"the font's licence is {font[0].get('License')}")
    if "console-data" not in font[0].get("Copyright", "") + font[0].get("Comment", ""):
        errors.append("the font's paragraph does not name console-data")
named = {p["License"].split("\n")[0] for p in paragraphs[1:] if "License" in p}
texts = {p["License"].split("\n")[0] for p in paragraphs[1:] if "License" in p and "\n" in p["License"]}
for name in named - texts:
    errors.append(f"the licence {name} has no text")
for error in errors:
    print("FAIL:", error, file=sys.stderr)
sys.exit(1 if errors else 0)
PY

finish
