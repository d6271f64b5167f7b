#pragma once
// The broadcaster's TTML flavour to WebVTT, by substring search: one cue per
// "<p begin=\"" paragraph with begin and dur attributes, the italic span
// dropped, "<br />" and "<br>" as line breaks. Cue text keeps its bytes, so a
// UTF-8 document gives UTF-8 cues.

#include <QByteArray>
#include <QTime>

namespace vmt {

// Always begins with the UTF-8 byte-order mark and the line "WEBVTT".
QByteArray TtmlTilVtt(const QByteArray& ttml);

// A TTML clock value (hh:mm:ss with an optional fraction of up to three
// digits); 00:00:00.000 for anything it cannot read.
QTime TidFraKapittelTekst(const QByteArray& tekst);

} // namespace vmt
