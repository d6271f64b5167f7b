#include "download/Podkast.h"

namespace vmt {
void PodkastManifest(Vindu&, Kjoring&) {}
void PodkastNedlasting(Vindu&, Kjoring&) {}
} // namespace vmt
