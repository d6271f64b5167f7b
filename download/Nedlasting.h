#pragma once
// The download job started by "Start nedlasting", and the progress watchdog.

namespace vmt {

class Vindu;

void Button6Click(Vindu& v);
void Timer2Timer(Vindu& v);

} // namespace vmt
