// The settings reader and writer on any file.
#include "Felles.h"
#include "settings/Innstillinger.h"

#include <QFile>
#include <QTemporaryDir>

using namespace vmt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    // Created once for the whole fuzzing run, so every input overwrites the same file in one
    // folder instead of making a new folder per input.
    static QTemporaryDir mappe;
    const QString fil = mappe.filePath(QStringLiteral("VMT-strimhent.ini"));
    {
        QFile f(fil);
        // An input whose file cannot be opened for writing is skipped rather than counted as a
        // failure.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(n));
    }
    Oppsett standard;
    standard.ut = QStringLiteral("/ut");
    // The first path names a file this test never writes, so only the fuzzed file and the defaults
    // in standard feed this reading.
    const Oppsett o = LesOppsett(mappe.filePath(QStringLiteral("finnes-ikke.ini")), fil, standard);
    fuzz::Krev(LagreOppsett(fil, o), "kunne ikke lagre");
    // What was written reads back the same.
    const Oppsett igjen = LesOppsett(QString(), fil, standard);
    // Only valg and the four position and size fields are compared.
    fuzz::Krev(igjen.valg == o.valg && igjen.x == o.x && igjen.y == o.y && igjen.b == o.b && igjen.h == o.h,
               "lagret oppsett leses ikke likt tilbake");
    return 0;
}
