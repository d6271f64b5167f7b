#include "subtitles/UndertekstKilder.h"

namespace vmt {
void UndertekstKilde1(Vindu&, Kjoring&) {}
void UndertekstKilde2(Vindu&, Kjoring&) {}
void UndertekstKilde3(Vindu&, Kjoring&) {}
void UndertekstSide(Vindu&, Kjoring&) {}
} // namespace vmt
