#include "platform/Rapport.h"

namespace vmt {

void VentMensPumper(Rapport& r, const std::function<bool()>& vent, const std::function<void()>& etterRunde) {
    for (;;) {
        const bool ferdig = vent();
        r.pump();
        if (etterRunde) etterRunde();
        if (ferdig) return;
    }
}

} // namespace vmt
