#include "subtitles/TtmlTilVtt.h"

#include "web/Kutt.h"
#include "chapters/Tid.h"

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

    qsizetype r = 0; // the rest R of the document starts here
    while ((r = ttml.indexOf(avsnittMerke, r)) >= 0) {
        ++r; // R now begins with the letter p
        const qsizetype slutt = ttml.indexOf("</p>", r);
        const QByteArray p = slutt < 0 ? QByteArray() : ttml.mid(r, slutt - r);

        const QByteArray begin = kutt::Mellom(p, "begin=\"", "\"");
        const QByteArray dur = kutt::Mellom(p, "dur=\"", "\"");
        const qsizetype tagSlutt = p.indexOf("\">");
        QByteArray t = tagSlutt >= 0 ? p.mid(tagSlutt + 2) : p.mid(1);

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
