#include "chapters/Kapitler.h"

namespace vmt {
void KapittelSteg(Vindu&, Kjoring&) {}
} // namespace vmt
