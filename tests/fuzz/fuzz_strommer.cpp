// The master playlist's lines as the stream list reads them: the item text of
// every stream line, the pre-selection and the server root. (Fetching the
// playlist is left out; the list is built from its lines alone.)
#include "Felles.h"
#include "analysis/Strommer.h"
#include "web/Tekst.h"

#include <QStringList>

using namespace vmt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    const QByteArray b = fuzz::Bytes(data, n);
    QStringList valg;
    for (const QByteArray& linje : b.split('\n'))
        if (linje.contains("#EXT-X-STREAM-INF:")) valg << StromValgtekst(Win1252(linje));
    const int i = Forhandsvalg(valg);
    fuzz::Krev(i >= -1 && i < valg.size(), "forhåndsvalg utenfor listen");
    fuzz::Krev(Serverrot(b).size() <= b.size(), "serverrot lengre enn adressen");
    return 0;
}
