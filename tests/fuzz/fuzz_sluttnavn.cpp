// The final file's name from any title: inside the folder, visible, within
// 255 bytes, without control characters or broken surrogate pairs.
#include "Felles.h"
#include "download/Sluttnavn.h"
#include "web/Tekst.h"

using namespace vmt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    // The first byte is needed for the two flags below, so empty input is skipped.
    if (n == 0) return 0;
    // Bit 0 sets lyd and bit 1 picks the extension: a first byte of 3 gives lyd true and ".m4a",
    // and 0 gives false and ".mkv".
    const bool lyd = data[0] & 1;
    const QString endelse = (data[0] & 2) ? QStringLiteral(".m4a") : QStringLiteral(".mkv");
    const QByteArray b = fuzz::Bytes(data + 1, n - 1);
    // The same bytes become three titles: read as UTF-8, through Win1252, and as UTF-16 code
    // units, where an odd last byte is dropped by the halving.
    for (const QString& tittel :
         {QString::fromUtf8(b), Win1252(b),
          QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData()), b.size() / 2)}) {
        const QString sti = Sluttnavn(QStringLiteral("/ut"), tittel, endelse, lyd);
        fuzz::Krev(sti.startsWith(QStringLiteral("/ut/")) && sti.endsWith(endelse),
                   "feil mappe eller endelse");
        // Cuts the four characters of "/ut/" and the extension: "/ut/Navn.mkv" has 12 characters,
        // so mid(4, 12 - 4 - 4) gives "Navn".
        const QString navn = sti.mid(4, sti.size() - 4 - endelse.size());
        fuzz::Krev(!navn.isEmpty() && !navn.trimmed().isEmpty(), "tomt navn");
        fuzz::Krev(navn[0] != u'.' && navn[0] != u'-', "skjult navn eller valg");
        fuzz::Krev(!navn.contains(u'/'), "navnet går ut av mappen");
        fuzz::Krev(fuzz::HeleSurrogatpar(navn), "halvt surrogatpar");
        // The limit counts UTF-8 bytes of the name together with its extension, not characters.
        fuzz::Krev((navn + endelse).toUtf8().size() <= 255, "navnet er over 255 byte");
        // Rejects C0 controls below 0x20 and the range 0x7F to 0x9F, which holds DEL and the C1
        // controls.
        for (const QChar c : navn)
            fuzz::Krev(c.unicode() >= 0x20 && !(c.unicode() >= 0x7F && c.unicode() <= 0x9F),
                       "kontrolltegn i navnet");
    }
    return 0;
}
