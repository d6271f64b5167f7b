#include "download/Etterbehandling.h"

#include "analysis/Spor.h"
#include "download/Helhet.h"
#include "download/Jobb.h"
#include "download/Kommandoer.h"
#include "download/Lydmeta.h"
#include "download/RaskNedlasting.h"
#include "download/Sluttnavn.h"
#include "download/Vakt.h"
#include "platform/Fjerning.h"
#include "platform/NavneLaas.h"
#include "platform/Prosess.h"
#include "shell/UrlInntak.h"
#include "shell/Vindu.h"

#include <QFile>
#include <QFileInfo>

namespace vmt {

void LoggUtfall(Vindu& v, const QString& sluttfil, bool finnes) {
    if (finnes) {
        v.LoggLinje(QStringLiteral("Nedlasting og remuxing fullført - ") + sluttfil +
                    QStringLiteral(" opprettet"));
        if (v.valg(Valg::VisNedlastet)) v.visIFilbehandler(sluttfil);
        v.varsleFerdig(sluttfil);
    } else {
        v.LoggLinje(QStringLiteral("Feil! Filen ") + sluttfil + QStringLiteral(" ble ikke opprettet!"), true);
    }
}

namespace {

QString medEndelse(const QString& sti, const QString& endelse) {
    const qsizetype skille = sti.lastIndexOf(QLatin1Char('/'));
    const qsizetype punkt = sti.lastIndexOf(QLatin1Char('.'));
    return (punkt > skille ? sti.left(punkt) : sti) + endelse;
}

// Every offered subtitle track to SRT; a track that fails is left out. The
// default track is chosen by the preferred kind among those made.
QVector<RemuxSpor> tekstspor(Vindu& v, Jobb& j) {
    QVector<UndertekstSpor> laget;
    QVector<RemuxSpor> spor;
    for (const UndertekstSpor& u : j.program.undertekstspor) {
        v.LoggLinje(QStringLiteral("Konvertering i ffmpeg.exe av teksting fra .vtt til .srt..."));
        const QString srt = medEndelse(u.VttFilnavn, QStringLiteral(".srt"));
        KjorSteg(v, j, SrtKommando(v.ffmpegSti(), u.VttFilnavn, srt));
        if (j.avbrutt) return {};
        if (!QFileInfo::exists(srt)) {
            v.LoggLinje(QStringLiteral("Feil! Greide ikke å konvertere til .srt"));
            continue;
        }
        laget << u;
        spor << RemuxSpor{srt, u.sprak, u.navn, false};
    }
    const ForetrukketTeksting foretrukket = v.tilstand().spor.teksting;
    const int standard = StandardUndertekst(laget, foretrukket);
    if (standard >= 0) spor[standard].standard = true;
    // A track for foreign speech only, picked by the preference, is forced too.
    if (standard >= 0 && foretrukket == ForetrukketTeksting::Nor &&
        laget[standard].type == QLatin1String("nor"))
        spor[standard].tvungen = laget[standard].tvungenNarValgt;
    return spor;
}

// What a branch made: the final file's name and the name it is written
// under until it is checked, what goes once it is whole, and the tracks it
// must hold.
struct Gren {
    QString sluttfil;
    QString uferdig;
    QStringList rydd;
    int lydspor = 0;
    int tekstspor = 0;
};

void navngi(Vindu& v, Gren& g, const QString& tittel, const QString& endelse, bool lyd) {
    Tilstand& t = v.tilstand();
    g.sluttfil = Sluttfil(t.VideoDir, tittel, endelse, lyd);
    g.uferdig = RyddetUferdigNavn(t.VideoDir, tittel, endelse, lyd);
    t.UtFilnavn = g.uferdig;
}

void videoGren(Vindu& v, Jobb& j, Gren& g) {
    navngi(v, g, j.Tittel, QStringLiteral(".mkv"), false);
    const QVector<RemuxSpor> flereTekster = ForberedUndertekster(v, j);
    if (j.avbrutt) return;

    v.LoggLinje(QStringLiteral("Remux i ffmpeg.exe - kan fikse feil, gjøre om lydformat og lignende..."));
    VideoRemux r = VideoRemuxFor(v, j, flereTekster);
    r.nedlastet = j.NedlastFilnavn;
    r.lyd = j.EkstraInput.isEmpty() ? QString() : j.LydFilnavn;
    r.utfil = g.uferdig;
    KjorSteg(v, j, RemuxKommando(r), g.uferdig);
    if (j.avbrutt || !j.sluttFeil.isEmpty()) return;

    // The sources stay until the chapters are in and the file is checked: a
    // failed step leaves the final file in doubt.
    if (!j.program.KapFilnavn.isEmpty() && !v.mkvpropeditSti().isEmpty()) {
        v.LoggLinje(QStringLiteral("Starter mkvpropedit.exe for å legge inn kapitler..."));
        KjorSteg(v, j, KapittelKommando(v.mkvpropeditSti(), g.uferdig, j.program.KapFilnavn), g.uferdig);
        if (j.avbrutt || !j.sluttFeil.isEmpty()) return;
        g.rydd << j.program.KapFilnavn;
    }
    g.rydd << j.LydFilnavn;
    for (qsizetype i = 1; i < j.lydspor.size(); ++i)
        g.rydd << j.lydspor[i].fil;
    g.rydd << j.program.SrtFilnavn;
    for (const RemuxSpor& s : flereTekster)
        g.rydd << s.fil;
    g.lydspor = LydsporUt(r);
    g.tekstspor = TekstsporUt(r);
}

} // namespace

QVector<RemuxSpor> ForberedUndertekster(Vindu& v, Jobb& j) {
    const QVector<RemuxSpor> flereTekster = tekstspor(v, j);
    if (j.avbrutt) return {};
    if (!j.program.VttFilnavn.isEmpty() && j.program.SrtFilnavn.isEmpty()) {
        v.LoggLinje(QStringLiteral("Konvertering i ffmpeg.exe av teksting fra .vtt til .srt..."));
        j.program.SrtFilnavn = medEndelse(j.program.VttFilnavn, QStringLiteral(".srt"));
        KjorSteg(v, j, SrtKommando(v.ffmpegSti(), j.program.VttFilnavn, j.program.SrtFilnavn));
        if (j.avbrutt) return {};
        j.program.VttFilnavn.clear(); // the WebVTT file itself stays
        if (!QFileInfo::exists(j.program.SrtFilnavn)) {
            j.program.SrtFilnavn.clear();
            v.LoggLinje(QStringLiteral("Feil! Greide ikke å konvertere til .srt"));
        }
    }
    return flereTekster;
}

VideoRemux VideoRemuxFor(Vindu& v, const Jobb& j, const QVector<RemuxSpor>& flereTekster) {
    VideoRemux r;
    r.ffmpeg = v.ffmpegSti();
    r.srt = j.program.SrtFilnavn;
    if (!j.program.UndertekstSprak.isEmpty()) r.sprak = j.program.UndertekstSprak;
    r.rekodAAC = v.valg(Valg::RekodAAC);
    r.undertekstAuto = v.valg(Valg::UndertekstAutoPaa);
    r.lydspor = j.lydspor;
    r.tekstspor = flereTekster;
    return r;
}

namespace {

void lydGren(Vindu& v, Jobb& j, Gren& g) {
    j.ReplayValg = Biter();
    ReplayGainVerdier rg;
    if (!j.program.KapFilnavn.isEmpty()) KapittelKonvertering(v, j, j.NedlastFilnavn);
    if (j.avbrutt) return;
    if (v.valg(Valg::ReplayGain)) {
        rg = ReplayGainMaling(v, j, j.NedlastFilnavn);
        if (j.avbrutt) return;
    }

    v.LoggLinje(QStringLiteral("Remux i ffmpeg.exe - kan fikse feil, gjøre om lydformat og lignende..."));
    LydRemux r = LydRemuxFor(v, j, j.NedlastFilnavn);
    r.replayValg = j.ReplayValg;
    navngi(v, g, j.Tittel, r.rekodAAC ? QStringLiteral(".mp3") : QStringLiteral(".m4a"), true);
    r.utfil = g.uferdig;
    g.lydspor = 1;
    KjorSteg(v, j, RemuxKommando(r), g.uferdig);
    if (j.avbrutt || !j.sluttFeil.isEmpty()) return;

    // The MP4 muxer keeps no free-form tags; MP3 has them from ffmpeg already.
    if (!r.rekodAAC && rg.funnet && QFileInfo::exists(g.uferdig) &&
        !SkrivM4aReplayGain(g.uferdig, rg.gain, rg.peak))
        v.LoggLinje(QStringLiteral("Feil! Greide ikke å skrive Replay Gain-merker i ") + g.sluttfil);
}

// The branch's file read back and, when whole, given its final name.
// Returns whether it was.
bool sjekkOgNavngi(Vindu& v, Jobb& j, Gren& g) {
    return SluttfilLaget(g.uferdig) && j.sluttFeil.isEmpty() &&
           ErHel(v, j, g.uferdig, j.ErVideo, g.lydspor, g.tekstspor) &&
           GiSluttnavn(v, g.uferdig, g.sluttfil, j.overskriv);
}

} // namespace

void LasVindu(Vindu& v) {
    v.visAvbryt(true);
    v.settUrlTimer(false);
    v.settSlippmal(false);
    v.settOpptatt(true);
    v.pump();
    v.SettOppsettAktiv(false);
    v.settStromvalgAktiv(false);
    v.settUrlAktiv(false);
    v.settTittelAktiv(false);
    v.settStartAktiv(false);
    v.tilstand().KillMe = false;
}

ProsessUtfall KjorSteg(Vindu& v, Jobb& j, const Kommando& k, const QString& sluttfil) {
    if (v.valg(Valg::Debug)) v.LoggLinje(QStringLiteral("Debug: Kjører ") + k.tekst());
    j.sluttfilUnderArbeid = sluttfil;
    const ProsessUtfall u = KjorMedVakt(v, k);
    j.sluttfilUnderArbeid.clear();
    if (j.avbrutt || !StegFeilet(u)) return u;
    v.LoggLinje(QStringLiteral("Feil! ") + QFileInfo(k.program()).fileName() + QStringLiteral(" feilet: ") +
                u.grunn());
    if (!sluttfil.isEmpty()) j.sluttFeil = u.grunn();
    return u;
}

bool SluttfilLaget(const QString& sluttfil) {
    const QFileInfo fi(sluttfil);
    return fi.isFile() && fi.size() > 0;
}

void BeholdEtterFeil(Vindu& v, const QString& sluttfil, const QStringList& kilder) {
    if (QFileInfo::exists(sluttfil) && FjernFil(v, sluttfil))
        v.LoggLinje(QStringLiteral("Fjernet den ufullstendige filen ") + sluttfil);
    QStringList finnes;
    for (const QString& f : kilder)
        if (!f.isEmpty() && QFileInfo(f).isFile() && !finnes.contains(f)) finnes << f;
    if (!finnes.isEmpty())
        v.LoggLinje(QStringLiteral("Info: Beholder de midlertidige filene: ") +
                    finnes.join(QStringLiteral(", ")));
}

void Etterbehandling(Vindu& v, Jobb& j) {
    Gren g;
    if (j.ErVideo)
        videoGren(v, j, g);
    else
        lydGren(v, j, g);
    if (j.avbrutt) return;

    Tilstand& t = v.tilstand();
    // A step that failed on the final file leaves it broken, even when it
    // exists; a file that is not whole is no programme.
    const bool laget = sjekkOgNavngi(v, j, g);
    if (j.avbrutt) return;
    t.UtFilnavn = g.sluttfil;
    if (!laget) {
        // Without a final file the download is all the user has: it stays.
        BeholdEtterFeil(v, g.uferdig, Kildefiler(j));
    } else {
        for (const QString& f : g.rydd)
            SlettMedMindreBeholdt(v, f);
        if (BeholdFiler(v)) {
            v.LoggLinje(QStringLiteral("Debug: ") + j.NedlastFilnavn + QStringLiteral(" ble ikke slettet"));
        } else if (QFileInfo::exists(j.NedlastFilnavn) && !FjernFil(v, j.NedlastFilnavn)) {
            v.LoggLinje(QStringLiteral("Feil! Kunne ikke slette temp-filen ") + j.NedlastFilnavn +
                        QStringLiteral("! Forventet for vlclib."));
        }
    }
    LoggUtfall(v, t.UtFilnavn, laget);
    AvsluttJobb(v, j, laget, !laget);
}

void GiVinduTilbake(Vindu& v) {
    v.visAvbryt(false);
    v.settTittelAktiv(true);
    v.settStromvalgAktiv(true);
    v.visStrommer({});
    Tilstand& t = v.tilstand();
    t.UtFilnavn.clear();
    t.program.strommer.clear();
    t.program.BildeFilnavn.clear();
    t.program.SrtFilnavn.clear();
    t.program.KapFilnavn.clear();
    t.program.ParamListe.clear();
    v.visFremdrift(false);
    v.SettOppsettAktiv(true);
    v.settFremdriftTimer(false);
    v.visStorrelseTekst(false);
    v.settUrlTimer(true);
    v.settSlippmal(true);
    v.settOpptatt(false);
}

void AvsluttJobb(Vindu& v, Jobb& j, bool lyktes, bool beholdKilder) {
    Tilstand& t = v.tilstand();
    if (!beholdKilder) {
        SlettMedMindreBeholdt(v, j.program.KapFilnavn);
        SlettMedMindreBeholdt(v, j.MetaFilnavn);
        SlettMedMindreBeholdt(v, j.program.BildeFilnavn);
    }
    // A copy waiting for this address learns that it was just saved.
    if (lyktes && t.NavnMutex) t.NavnMutex->skrivFerdig(t.UtFilnavn);
    t.NavnMutex.reset();

    v.nedlastingHintAv();
    v.settUrlAktiv(true);
    v.settTittel(QString());
    GiVinduTilbake(v);

    if (UrlFraKommandolinjen(v)) v.avslutt(lyktes ? 0 : 1);
    v.settUrl(QString());
}

void AvsluttJobbUtenFil(Vindu& v) {
    v.tilstand().NavnMutex.reset();
    v.nedlastingHintAv();
    v.settUrlAktiv(true);
    v.settTittel(QString());
    GiVinduTilbake(v);
    if (UrlFraKommandolinjen(v)) v.avslutt(1);
    v.settUrl(QString());
}

LydRemux LydRemuxFor(Vindu& v, const Jobb& j, const QString& lyd) {
    LydRemux r;
    r.ffmpeg = v.ffmpegSti();
    r.nedlastet = lyd;
    r.meta = j.MetaFilnavn;
    if (!j.program.BildeFilnavn.isEmpty() && QFileInfo::exists(j.program.BildeFilnavn))
        r.bilde = j.program.BildeFilnavn;
    r.rekodAAC = v.valg(Valg::RekodAAC);
    r.hack2 = v.valg(Valg::FfmpegHack2);
    return r;
}

QString Sluttfil(const QString& mappe, const QString& tittel, const QString& endelse, bool lyd) {
    return Sluttnavn(mappe, tittel, endelse, lyd);
}

} // namespace vmt
