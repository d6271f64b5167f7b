#include "download/Nedlasting.h"

#include "download/Etterbehandling.h"
#include "download/Jobb.h"
#include "download/Kommandoer.h"
#include "download/Vakt.h"
#include "platform/Prosess.h"
#include "shell/UrlInntak.h"
#include "shell/Vindu.h"
#include "web/Tekst.h"

#include <QFileInfo>

namespace vmt {

namespace {

QString utenLinjeslutt(QString s) {
    while (!s.isEmpty() && (s.back() == QLatin1Char('\r') || s.back() == QLatin1Char('\n')))
        s.chop(1);
    return s;
}

// The text after the first marker up to the next end mark; empty when either is missing.
QString verdiEtter(const QString& tekst, const QString& merke, QChar slutt) {
    const int p = tekst.indexOf(merke);
    if (p < 0) return QString();
    const int start = p + int(merke.size());
    const int s = tekst.indexOf(slutt, start);
    return s < 0 ? QString() : tekst.mid(start, s - start);
}

void settMaks(Vindu& v, qint64 mb) {
    v.settFremdriftMax(int(mb));
    v.settFremdriftHint(ForventetTekst(mb));
}

} // namespace

qint64 LesBitsPerSek(const QString& valgt, bool* ok) {
    const QString merke = QStringLiteral("BANDWIDTH=");
    const int p = valgt.indexOf(merke);
    *ok = false;
    if (p < 0) return 0;
    const int start = p + int(merke.size());
    int slutt = valgt.indexOf(QLatin1Char(','), start);
    if (slutt < 0) slutt = int(valgt.size());
    return valgt.mid(start, slutt - start).toInt(ok);
}

QString FinnLydLenke(const QStringList& paramListe, const QString& valgtParam) {
    if (!valgtParam.contains(QLatin1String(",AUDIO=\""))) return QString();
    const QString gruppe = verdiEtter(valgtParam, QStringLiteral("AUDIO=\""), QLatin1Char('"'));
    const QString merke = QStringLiteral("#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"") + gruppe + QLatin1Char('"');
    for (int i = 0; i + 1 < paramListe.size(); ++i) {
        const QString& l = paramListe[i];
        if (!l.contains(merke)) continue;
        // Text before the first "#" is the base put in front of a relative URI.
        const QString forran = l.left(l.indexOf(QLatin1Char('#')));
        return forran + verdiEtter(l, QStringLiteral("URI=\""), QLatin1Char('"'));
    }
    return QString();
}

QString FinnStreamLenke(const QStringList& paramListe, const QVector<int>& linjeForValg, int valgt,
                        const QString& valgtParam) {
    if (valgt >= 0 && valgt < linjeForValg.size()) {
        const int linje = linjeForValg[valgt];
        if (linje >= 0 && linje + 1 < paramListe.size()) return utenLinjeslutt(paramListe[linje + 1]);
    }
    QString lenke = paramListe.value(0);
    for (int i = 0; i + 1 < paramListe.size(); ++i) {
        if (paramListe[i].contains(valgtParam)) {
            lenke = paramListe[i + 1];
            break;
        }
    }
    // A master playlist with CR LF line ends leaves a CR that no server accepts.
    return utenLinjeslutt(lenke);
}

void Button6Click(Vindu& v) {
    // No stream to take, or a job already running: the press is ignored.
    const int valgt = v.valgtStrom();
    if (JobbKjorer(v) || valgt < 0 || valgt >= v.antallStrommer()) return;
    // Without ffmpeg every step would fail at once; the start-up message says what to mend.
    if (!QFileInfo(v.ffmpegSti()).isFile()) {
        v.LoggLinje(QStringLiteral("Feil! Sti til ffmpeg.exe ikke korrekt!"), true);
        if (UrlFraKommandolinjen(v)) v.avslutt(1);
        return;
    }

    Tilstand& t = v.tilstand();
    Jobb j;
    AktivJobb aktiv(v, j);
    LasVindu(v);
    j.MetaFilnavn.clear();
    v.settFremdrift(0);
    v.visFremdrift(true);

    const QString valgtTekst = v.strom(valgt);
    bool ok = false;
    t.BitsPerSek = LesBitsPerSek(valgtTekst, &ok);
    if (!ok) {
        t.BitsPerSek = 0;
        v.LoggLinje(QStringLiteral(
            "Info: Fant ingen gyldig BANDWIDTH for valgt stream, kan ikke anslå filstørrelsen"));
    }
    if (t.Sekunder == 0) {
        t.Sekunder = 5400;
        v.LoggLinje(QStringLiteral("Info: Fant ikke lengde på programmet, gjetter på 90 miunutter"));
    }
    if (v.valg(Valg::Debug))
        v.LoggLinje(QStringLiteral("Debug: BitsPerSek=") + QString::number(t.BitsPerSek) +
                    QStringLiteral(", Sekunder=") + QString::number(t.Sekunder));

    j.ValgtParam = QString(valgtTekst).replace(QStringLiteral(", "), QStringLiteral(","));
    j.LydLenke = FinnLydLenke(t.ParamListe, j.ValgtParam);
    j.ErVideo = j.ValgtParam.contains(QLatin1String("RESOLUTION="));

    const double faktor = j.ErVideo ? 1.15 : 1.02;
    const qint64 byte = RundJevn(double(t.BitsPerSek) * faktor * double(t.Sekunder) / 8.0);
    settMaks(v, RundJevn(double(byte) / MB));
    v.pump();

    j.StreamLenke = FinnStreamLenke(t.ParamListe, t.ParamLinjeForValg, valgt, j.ValgtParam);
    if (j.StreamLenke.isEmpty()) {
        v.LoggLinje(QStringLiteral("Feil! Fant ikke url til valgt stream!"), true);
        AvsluttJobb(v, j, false);
        return;
    }
    if (v.valg(Valg::Debug))
        v.LoggLinje(QStringLiteral("Debug: Stream ") + j.StreamLenke + QStringLiteral(" valgt"));

    j.NedlastFilnavn =
        TempFilnavn(v, j.ErVideo ? QStringLiteral("temp-video.mkv") : QStringLiteral("temp-audio.m4a"));
    const Kommando nedlast = NedlastKommando(v.ffmpegSti(), j.StreamLenke, v.valg(Valg::FfmpegHack1),
                                             v.valg(Valg::FfmpegHack2), j.NedlastFilnavn);
    t.UtFilnavn = j.NedlastFilnavn;
    if (v.valg(Valg::Debug)) v.LoggLinje(QStringLiteral("Debug: Kjører ") + nedlast.tekst());
    v.LoggLinje(j.LydLenke.isEmpty() ? QStringLiteral("Starter nedlasting via ffmpeg.exe...")
                                     : QStringLiteral("Starter nedlasting av KUN VIDEO via ffmpeg.exe..."));
    v.settTimer2(true);
    KjorProsess(v, nedlast);
    if (j.avbrutt) return;

    j.EkstraInput = Biter();
    if (!j.LydLenke.isEmpty()) {
        j.LydFilnavn = TempFilnavn(v, QStringLiteral("temp-audio.m4a"));
        v.visFremdrift(true);
        v.settFremdrift(0);
        // The video's size over 4048576 is the guess for its audio.
        settMaks(v, FilStorrelse(j.NedlastFilnavn) / 4048576 + 1);
        const Kommando lyd = LydNedlastKommando(v.ffmpegSti(), j.LydLenke, j.LydFilnavn);
        t.UtFilnavn = j.LydFilnavn;
        if (v.valg(Valg::Debug)) v.LoggLinje(QStringLiteral("Debug: Kjører ") + lyd.tekst());
        v.settTimer2(true);
        v.LoggLinje(QStringLiteral("Starter nedlasting av KUN AUDIO via ffmpeg.exe..."));
        j.EkstraInput.valg(QStringLiteral("-i")).sitert(j.LydFilnavn);
        KjorProsess(v, lyd);
        if (j.avbrutt) return;
    }

    t.UtFilnavn.clear();
    v.visFremdrift(true);
    v.settFremdrift(0);
    settMaks(v, FilStorrelse(j.NedlastFilnavn) / MB + 1);
    v.pump();

    Etterbehandling(v, j);
}

} // namespace vmt
