#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks the tree the desktop
# reads: the executable the launcher names, the launcher (desktop-file-validate),
# the icon it names, the metainfo (appstreamcli, file and tree), the manual
# page (gzipped, rendered by man without a warning) and the copyright file
# (machine-readable: every stanza with its fields).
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
manside="$p/share/man/man1/vmt-strimhent.1.gz"
opphavsrett="$p/share/doc/vmt-strimhent/copyright"
for f in "$p/bin/vmt-strimhent" "$skrivebordsfil" "$ikon" "$metainfo" "$manside" "$opphavsrett"; do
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
# The manual page: gzip data, rendered without warnings, its name line there.
gzip -t "$manside" || { echo "$manside er ikke gzip" >&2; exit 1; }
if command -v man >/dev/null; then
  advarsler=$(man --warnings -l "$manside" 2>&1 >/dev/null || true)
  [ -z "$advarsler" ] || { echo "man advarer om $manside: $advarsler" >&2; exit 1; }
  man -l "$manside" 2>/dev/null | grep -q "vmt-strimhent - lagre TV- og radioprogrammer" ||
    { echo "$manside har ikke navnelinjen" >&2; exit 1; }
fi

# The copyright file in the machine-readable format: the format line first,
# an Upstream-Name, a "Files: *" stanza, and Copyright and License in every
# Files stanza.
python3 - "$opphavsrett" <<'PY' || exit 1
import sys
tekst = open(sys.argv[1], encoding="utf-8").read()
avsnitt = [a for a in tekst.split("\n\n") if a.strip()]
def felt(a):
    f = {}
    for linje in a.splitlines():
        if linje and not linje[0].isspace() and ":" in linje:
            k, v = linje.split(":", 1)
            f[k] = v.strip()
    return f
hode = felt(avsnitt[0])
feil = []
if hode.get("Format") != "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/":
    feil.append("Format-linjen mangler")
if not hode.get("Upstream-Name"):
    feil.append("Upstream-Name mangler")
filer = [felt(a) for a in avsnitt[1:] if "Files" in felt(a)]
if not any(f["Files"] == "*" for f in filer):
    feil.append("ingen 'Files: *'")
for f in filer:
    for k in ("Copyright", "License"):
        if not f.get(k):
            feil.append(f"Files: {f['Files']} mangler {k}")
for f in feil:
    print("copyright: " + f, file=sys.stderr)
sys.exit(1 if feil else 0)
PY
echo "Installasjonen i $p er gyldig"
