#pragma once
// Removing files without holding the working thread's events: freeing the
// blocks of a large file takes the file system a tenth of a second or more per
// hundred MB.

#include "platform/Rapport.h"

#include <QString>

namespace vmt {

// Removes the file; true when it is gone. A large file is removed on a worker
// thread while the sink's events run; the call returns once it is gone.
bool FjernFil(Rapport& r, const QString& sti);
// "Delete F unless kept": with behold (Debug and DebugFiler both on) the file
// is kept and "Debug: " + F + " ble ikke slettet" logged; otherwise it is
// deleted. Returns false when an existing file could not be deleted.
bool SlettMedMindreBeholdt(Rapport& r, bool behold, const QString& fil);

} // namespace vmt
