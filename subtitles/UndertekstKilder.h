#pragma once
// The subtitle sources, steps of the analysis pipeline. Sources 1, 2 and 3
// fill the one WebVTT slot (VttFilnavn) and run only while it is empty; the
// page source writes an SRT file (SrtFilnavn).

#include <QByteArray>
#include <QList>

namespace vmt {

class Vindu;
struct Kjoring;

// Source 1: TTML from the programme document, converted to WebVTT.
void UndertekstKilde1(Vindu& v, Kjoring& k);
// Source 2: WebVTT named by the programme document.
void UndertekstKilde2(Vindu& v, Kjoring& k);
// Source 3: WebVTT named by the manifest.
void UndertekstKilde3(Vindu& v, Kjoring& k);
// The subtitle page (headers and body) as SRT lines: number, timing line and
// text with its blank line, per paragraph. Throws Konverteringsfeil for a time
// it cannot read.
QList<QByteArray> SrtFraUndertekstside(const QByteArray& dok);
// The subtitle page named by the programme page, converted to SRT.
void UndertekstSide(Vindu& v, Kjoring& k);

} // namespace vmt
