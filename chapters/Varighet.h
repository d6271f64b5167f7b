#pragma once
// The programme's length and the time-parsing functions.

namespace vmt {

class Vindu;
struct Kjoring;

// Resets Sekunder to 0, then reads the length from the page. Throws
// Konverteringsfeil for a number it cannot read.
void VarighetSteg(Vindu& v, Kjoring& k);

} // namespace vmt
