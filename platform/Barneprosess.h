#pragma once
// A started program that never outlives this process.

#include <QProcess>

namespace vmt {

// Before p.start(): the program p starts is killed when this process dies,
// however it ends (also when killed hard); a parent already gone by the time
// the program starts counts as dead.
void DorMedForelder(QProcess& p);

} // namespace vmt
