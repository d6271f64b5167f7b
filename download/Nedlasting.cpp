#include "download/Nedlasting.h"

#include "shell/Vindu.h"

namespace vmt {

void Button6Click(Vindu&) {}
void Timer2Timer(Vindu&) {}

} // namespace vmt
