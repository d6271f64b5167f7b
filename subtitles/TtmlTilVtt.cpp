#include "subtitles/TtmlTilVtt.h"

#include "chapters/Tid.h"
#include "web/Kutt.h"
#include "web/Soker.h"

namespace vmt {

QTime TidFraKapittelTekst(const QByteArray& tekst) {
    // "000" turns a short fraction into milliseconds: ".5" reads as 500 ms.
    QByteArray t = tekst + "000";
    if (t.contains(":-")) t.replace('-', QByteArray());
    const auto timer = LesHeltall(t.mid(0, 2));
    const auto minutter = LesHeltall(t.mid(3, 2));
    const auto sekunder = LesHeltall(t.mid(6, 2));
    const auto millis = LesHeltall(t.mid(9, 3));
    if (!timer || !minutter || !sekunder || !millis) return QTime(0, 0);
    if (*timer < 0 || *timer > 23 || *minutter < 0 || *minutter > 59 || *sekunder < 0 || *sekunder > 59 ||
        *millis < 0)
        return QTime(0, 0);
    return QTime(*timer, *minutter, *sekunder, *millis);
}

QByteArray TtmlTilVtt(const QByteArray& ttml) {
    static const QByteArray avsnittMerke = "<p begin=\"";
    QByteArray vtt = "\xEF\xBB\xBFWEBVTT\r\n";

    // Each marker and each "</p>" is searched once: a paragraph ends at the
    // next "</p>"; one that is not closed before the next paragraph begins
    // (or before the end) is empty, so no text is read twice.
    Soker avsnitt(ttml, avsnittMerke), avslutning(ttml, "</p>");
    qsizetype r = 0; // the rest R of the document starts here
    while ((r = avsnitt.neste(r)) >= 0) {
        ++r; // R now begins with the letter p
        const qsizetype slutt = avslutning.neste(r);
        const qsizetype nesteAvsnitt = avsnitt.neste(r);
        const bool lukket = slutt >= 0 && (nesteAvsnitt < 0 || slutt < nesteAvsnitt);
        const QByteArrayView p = lukket ? QByteArrayView(ttml).sliced(r, slutt - r) : QByteArrayView();

        const QByteArray begin = kutt::Mellom(p, "begin=\"", "\"");
        const QByteArray dur = kutt::Mellom(p, "dur=\"", "\"");
        const qsizetype tagSlutt = p.indexOf("\">");
        QByteArray t = (tagSlutt >= 0 ? p.sliced(tagSlutt + 2) : p.isEmpty() ? p : p.sliced(1)).toByteArray();

        t.replace("<span style=\"italic\">", QByteArray());
        t.replace("</span>", QByteArray());
        t.replace("\r\n", QByteArray());
        t = kutt::Trim(t);
        t.replace("   ", QByteArray());
        t.replace("<br />", "\r\n");
        t.replace("<br>", "\r\n");
        if (kutt::Trim(t).isEmpty()) continue;

        const QTime start = TidFraKapittelTekst(begin);
        int varighet = QTime(0, 0).msecsTo(TidFraKapittelTekst(dur));
        if (varighet == 0) varighet = 4000;
        if (varighet > 10000) varighet = 10000;
        vtt += "\r\n" + TidTekst(start) + " --> " + TidTekst(start.addMSecs(varighet)) + "\r\n" + t + "\r\n";
    }
    return vtt;
}

} // namespace vmt
