// The chapter conversion for audio files on any ffmetadata export, chapter
// file and programme length: the input is split at its first NUL into the
// export and the chapter lines; its first eight bytes give the length.
#include "Felles.h"
#include "download/Lydmeta.h"

#include <QRegularExpression>

#include <cstring>

using namespace vmt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    if (n < 8) return 0;
    qint64 sekunder;
    std::memcpy(&sekunder, data, sizeof sekunder);
    const QByteArray b = fuzz::Bytes(data + 8, n - 8);
    const qsizetype nul = b.indexOf('\0');
    static const QRegularExpression skille(QStringLiteral("\r\n|\n|\r"));
    const QStringList eksport = QString::fromUtf8(nul < 0 ? b : b.left(nul)).split(skille);
    const QStringList kapitler = nul < 0 ? QStringList() : QString::fromUtf8(b.mid(nul + 1)).split(skille);
    const QStringList l = MetaMedKapitler(eksport, kapitler, sekunder);
    fuzz::Krev(l.size() >= eksport.size(), "linjer forsvant");
    return 0;
}
