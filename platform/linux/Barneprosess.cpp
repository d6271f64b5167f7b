#include "platform/Barneprosess.h"

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace vmt {

void DorMedForelder(QProcess& p) {
    // The child gets SIGKILL when this process dies, even when it is killed
    // hard; a parent already gone before the call counts as dead.
    const pid_t forelder = getpid();
    p.setChildProcessModifier([forelder] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != forelder) ::_exit(127);
    });
}

} // namespace vmt
