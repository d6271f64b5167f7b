#pragma once
// The subtitle sources, steps of the analysis pipeline. The three WebVTT
// sources fill one slot (vttFilnavn) and run only while it is empty; the
// subtitle page is written as an SRT file. The log numbers the WebVTT sources
// 1 to 3 in the order below.

#include "web/Steg.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace vmt {

// Source 1: TTML named by the programme document, converted to WebVTT.
void TtmlFraProgramDokument(const Steg& s, const QByteArray& programDokument, QString& vttFilnavn);
// Source 2: WebVTT named by the programme document.
void VttFraProgramDokument(const Steg& s, const QByteArray& programDokument, QString& vttFilnavn);
// The address source 1 (else source 2) asks for first; empty when the
// programme document names neither.
QString UndertekstAdresseIProgramDokument(const QByteArray& programDokument);
// Source 3: WebVTT named by the manifest.
void VttFraManifest(const Steg& s, const QByteArray& manifest, QString& vttFilnavn);
// The subtitle page (headers and body) as SRT lines: number, timing line and
// text with its blank line, per paragraph. Throws Konverteringsfeil for a time
// it cannot read.
QList<QByteArray> SrtFraUndertekstside(const QByteArray& dok);
// The subtitle page named by the programme page, converted to SRT; the
// working title names a missing result in the log.
void UndertekstSide(const Steg& s, const QByteArray& side, const QString& arbeidstittel, QString& srtFilnavn);

} // namespace vmt
