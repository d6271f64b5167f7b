// Cover sources on documents that lack their markers: no address is cut from
// whatever text stands where the marker would be, and nothing is requested.
#include "analysis/Kjoring.h"
#include "analysis/Omslag.h"
#include "support/TestVisning.h"

#include <gtest/gtest.h>

using namespace vmt;

namespace {

// Response headers as the page fetcher puts them in front of a body.
const QByteArray Hoder = "HTTP/1.1 200 OK\r\nServer: FakeWorld/1.0 Python\r\nContent-Type: text/html\r\n"
                         "Set-Cookie: a=b; path=/\r\n\r\n";

bool Forespurt(const TestVisning& v) {
    for (const QString& l : v.logg)
        if (l.startsWith(QStringLiteral("Feil: "))) return true;
    return false;
}

} // namespace

TEST(Omslag, ManglendeMerkeGirIngenForesporsel) {
    const struct {
        int kilde;
        QByteArray tekst;
    } tilfeller[] = {
        {1, Hoder + "<html><head><title>Podkast</title></head><body>Ingen bilder her</body></html>"},
        {2, Hoder + "{\"id\":\"ANA\",\"title\":\"Uten bilder\",\"duration\":\"PT1M\"}"},
        {3, Hoder + "<img srcset=\"bilde.jpg 960w\">"},
        {4, Hoder + "{\"images\":[{\"pixelWidth\":960}]}"},
    };
    for (const auto& t : tilfeller) {
        TestVisning v;
        v.settValg(Valg::Debug, true);
        Kjoring k = v.kjoring();
        k.SideTekst = t.tekst;
        k.ProgramDokument = t.tekst;
        k.AvspillingDokument = t.tekst;
        switch (t.kilde) {
        case 1:
            OmslagKilde1(k);
            break;
        case 2:
            OmslagKilde2(k);
            break;
        case 3:
            OmslagKilde3(k);
            break;
        case 4:
            OmslagKilde4(k);
            break;
        }
        EXPECT_FALSE(Forespurt(v)) << "kilde " << t.kilde << ": " << v.logg.join(u'\n').toStdString();
        // The cover is named as always; no file stands behind the name.
        EXPECT_FALSE(v.program().BildeFilnavn.isEmpty()) << t.kilde;
        EXPECT_TRUE(v.loggHar(QStringLiteral("Debug: Lagrer cover art %1 til ").arg(t.kilde))) << t.kilde;
    }
}
