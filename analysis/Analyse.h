#pragma once
// The analysis of one programme page, run on every change of the URL field.

namespace vmt {

class Vindu;

void LabeledEditUrlChange(Vindu& v);

} // namespace vmt
