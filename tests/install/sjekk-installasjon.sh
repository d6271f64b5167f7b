#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks the tree the desktop
# reads: the executable the launcher names, the launcher (desktop-file-validate),
# the icon it names, and the metainfo (appstreamcli, file and tree).
# Usage: sjekk-installasjon.sh BUILD PREFIX
set -euo pipefail
bygg=$1
p=$2
rm -rf "$p"
cmake --install "$bygg" --prefix "$p" >/dev/null

feil=0
mangler() { echo "MANGLER: $1" >&2; feil=1; }

id=no.vmt.Strimhent
skrivebordsfil="$p/share/applications/$id.desktop"
ikon="$p/share/icons/hicolor/scalable/apps/$id.svg"
metainfo="$p/share/metainfo/$id.metainfo.xml"
for f in "$p/bin/vmt-strimhent" "$skrivebordsfil" "$ikon" "$metainfo"; do
  [ -f "$f" ] || mangler "$f"
done
[ -x "$p/bin/vmt-strimhent" ] || mangler "kjørbar $p/bin/vmt-strimhent"
[ $feil -eq 0 ] || exit 1

desktop-file-validate "$skrivebordsfil"
appstreamcli validate --no-net "$metainfo"
appstreamcli validate-tree --no-net "$p"

# What the launcher says must match what was installed.
verdi() { sed -n "s/^$1=//p" "$skrivebordsfil"; }
[ "$(verdi Exec)" = "vmt-strimhent %u" ] || { echo "Exec er '$(verdi Exec)'" >&2; exit 1; }
[ "$(verdi Icon)" = "$id" ] || { echo "Icon er '$(verdi Icon)'" >&2; exit 1; }
[ "$(verdi Categories)" = "AudioVideo;Video;Network;" ] || { echo "Categories er '$(verdi Categories)'" >&2; exit 1; }
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || { echo "launchable peker ikke på $id.desktop" >&2; exit 1; }
grep -q '<svg' "$ikon" || { echo "ikonet er ikke SVG" >&2; exit 1; }
echo "Installasjonen i $p er gyldig"
