#pragma once
// The chapter step: six sources in order, written as the chapter file.

namespace vmt {

class Vindu;
struct Kjoring;

void KapittelSteg(Vindu& v, Kjoring& k);

} // namespace vmt
