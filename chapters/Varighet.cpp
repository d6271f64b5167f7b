#include "chapters/Varighet.h"

namespace vmt {
void VarighetSteg(Vindu&, Kjoring&) {}
} // namespace vmt
