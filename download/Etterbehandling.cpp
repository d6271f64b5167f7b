#include "download/Etterbehandling.h"

#include "analysis/Spor.h"
#include "download/Jobb.h"
#include "download/Kommandoer.h"
#include "download/Lydmeta.h"
#include "download/Vakt.h"
#include "platform/NavneLaas.h"
#include "platform/Prosess.h"
#include "shell/UrlInntak.h"
#include "shell/Vindu.h"

#include <QFile>
#include <QFileInfo>

namespace vmt {

namespace {

void loggUtfall(Vindu& v, const QString& sluttfil, bool finnes) {
    if (finnes) {
        v.LoggLinje(QStringLiteral("Nedlasting og remuxing fullført - ") + sluttfil +
                    QStringLiteral(" opprettet"));
        if (v.valg(Valg::VisNedlastet)) v.visIFilbehandler(sluttfil);
    } else {
        v.LoggLinje(QStringLiteral("Feil! Filen ") + sluttfil + QStringLiteral(" ble ikke opprettet!"), true);
    }
}

QString medEndelse(const QString& sti, const QString& endelse) {
    const int skille = sti.lastIndexOf(QLatin1Char('/'));
    const int punkt = sti.lastIndexOf(QLatin1Char('.'));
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
    const int standard = StandardUndertekst(laget, v.tilstand().spor.teksting);
    if (standard >= 0) spor[standard].standard = true;
    return spor;
}

void videoGren(Vindu& v, Jobb& j) {
    Tilstand& t = v.tilstand();
    t.UtFilnavn = Sluttfil(t.VideoDir, j.Tittel, QStringLiteral(".mkv"), false);
    const QVector<RemuxSpor> flereTekster = tekstspor(v, j);
    if (j.avbrutt) return;

    if (!j.program.VttFilnavn.isEmpty() && j.program.SrtFilnavn.isEmpty()) {
        v.LoggLinje(QStringLiteral("Konvertering i ffmpeg.exe av teksting fra .vtt til .srt..."));
        j.program.SrtFilnavn = medEndelse(j.program.VttFilnavn, QStringLiteral(".srt"));
        KjorSteg(v, j, SrtKommando(v.ffmpegSti(), j.program.VttFilnavn, j.program.SrtFilnavn));
        if (j.avbrutt) return;
        j.program.VttFilnavn.clear(); // the WebVTT file itself stays
        if (!QFileInfo::exists(j.program.SrtFilnavn)) {
            j.program.SrtFilnavn.clear();
            v.LoggLinje(QStringLiteral("Feil! Greide ikke å konvertere til .srt"));
        }
    }

    v.LoggLinje(QStringLiteral("Remux i ffmpeg.exe - kan fikse feil, gjøre om lydformat og lignende..."));
    VideoRemux r;
    r.ffmpeg = v.ffmpegSti();
    r.nedlastet = j.NedlastFilnavn;
    r.lyd = j.EkstraInput.isEmpty() ? QString() : j.LydFilnavn;
    r.srt = j.program.SrtFilnavn;
    if (!j.program.UndertekstSprak.isEmpty()) r.sprak = j.program.UndertekstSprak;
    r.rekodAAC = v.valg(Valg::RekodAAC);
    r.undertekstAuto = v.valg(Valg::UndertekstAutoPaa);
    r.utfil = t.UtFilnavn;
    r.lydspor = j.lydspor;
    r.tekstspor = flereTekster;
    KjorSteg(v, j, RemuxKommando(r), t.UtFilnavn);
    if (j.avbrutt) return;

    SlettMedMindreBeholdt(v, j.LydFilnavn);
    for (qsizetype i = 1; i < j.lydspor.size(); ++i)
        SlettMedMindreBeholdt(v, j.lydspor[i].fil);
    SlettMedMindreBeholdt(v, j.program.SrtFilnavn);
    for (const RemuxSpor& s : flereTekster)
        SlettMedMindreBeholdt(v, s.fil);

    if (!j.program.KapFilnavn.isEmpty() && !v.mkvpropeditSti().isEmpty()) {
        v.LoggLinje(QStringLiteral("Starter mkvpropedit.exe for å legge inn kapitler..."));
        KjorSteg(v, j, KapittelKommando(v.mkvpropeditSti(), t.UtFilnavn, j.program.KapFilnavn));
        if (j.avbrutt) return;
        SlettMedMindreBeholdt(v, j.program.KapFilnavn);
    }
}

void lydGren(Vindu& v, Jobb& j) {
    Tilstand& t = v.tilstand();
    j.ReplayValg = Biter();
    ReplayGainVerdier rg;
    if (!j.program.KapFilnavn.isEmpty()) KapittelKonvertering(v, j, j.NedlastFilnavn);
    if (j.avbrutt) return;
    if (v.valg(Valg::ReplayGain)) {
        rg = ReplayGainMaling(v, j, j.NedlastFilnavn);
        if (j.avbrutt) return;
    }

    v.LoggLinje(QStringLiteral("Remux i ffmpeg.exe - kan fikse feil, gjøre om lydformat og lignende..."));
    LydRemux r;
    r.ffmpeg = v.ffmpegSti();
    r.nedlastet = j.NedlastFilnavn;
    r.meta = j.MetaFilnavn;
    if (!j.program.BildeFilnavn.isEmpty() && QFileInfo::exists(j.program.BildeFilnavn))
        r.bilde = j.program.BildeFilnavn;
    r.rekodAAC = v.valg(Valg::RekodAAC);
    r.hack2 = v.valg(Valg::FfmpegHack2);
    r.replayValg = j.ReplayValg;
    t.UtFilnavn =
        Sluttfil(t.VideoDir, j.Tittel, r.rekodAAC ? QStringLiteral(".mp3") : QStringLiteral(".m4a"), true);
    r.utfil = t.UtFilnavn;
    KjorSteg(v, j, RemuxKommando(r), t.UtFilnavn);
    if (j.avbrutt) return;

    // The MP4 muxer keeps no free-form tags; MP3 has them from ffmpeg already.
    if (!r.rekodAAC && rg.funnet && QFileInfo::exists(t.UtFilnavn) &&
        !SkrivM4aReplayGain(t.UtFilnavn, rg.gain, rg.peak))
        v.LoggLinje(QStringLiteral("Feil! Greide ikke å skrive Replay Gain-merker i ") + t.UtFilnavn);
}

} // namespace

void LasVindu(Vindu& v) {
    v.settTimer1(false);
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

void KjorSteg(Vindu& v, Jobb& j, const Kommando& k, const QString& sluttfil) {
    if (v.valg(Valg::Debug)) v.LoggLinje(QStringLiteral("Debug: Kjører ") + k.tekst());
    j.sluttfilUnderArbeid = sluttfil;
    KjorMedVakt(v, k);
    j.sluttfilUnderArbeid.clear();
}

void Etterbehandling(Vindu& v, Jobb& j) {
    if (j.ErVideo)
        videoGren(v, j);
    else
        lydGren(v, j);
    if (j.avbrutt) return;

    Tilstand& t = v.tilstand();
    const bool finnes = QFileInfo::exists(t.UtFilnavn);
    if (BeholdFiler(v)) {
        v.LoggLinje(QStringLiteral("Debug: ") + j.NedlastFilnavn + QStringLiteral(" ble ikke slettet"));
    } else if (QFileInfo::exists(j.NedlastFilnavn)) {
        // Without a final file the download is all the user has: it stays.
        if (!finnes)
            v.LoggLinje(QStringLiteral("Info: Beholder den midlertidige nedlastingen ") + j.NedlastFilnavn +
                        QStringLiteral(" siden sluttfilen ikke ble opprettet"));
        else if (!QFile::remove(j.NedlastFilnavn))
            v.LoggLinje(QStringLiteral("Feil! Kunne ikke slette temp-filen ") + j.NedlastFilnavn +
                        QStringLiteral("! Forventet for vlclib."));
    }
    loggUtfall(v, t.UtFilnavn, finnes);
    AvsluttJobb(v, j, finnes);
}

void GiVinduTilbake(Vindu& v) {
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
    v.settTimer2(false);
    v.visLabel1(false);
    v.settTimer1(true);
    v.settSlippmal(true);
    v.settOpptatt(false);
}

void AvsluttJobb(Vindu& v, Jobb& j, bool lyktes) {
    Tilstand& t = v.tilstand();
    SlettMedMindreBeholdt(v, j.program.KapFilnavn);
    SlettMedMindreBeholdt(v, j.MetaFilnavn);
    SlettMedMindreBeholdt(v, j.program.BildeFilnavn);
    t.NavnMutex.reset();

    v.nedlastingHintAv();
    v.settUrlAktiv(true);
    v.settTittel(QString());
    GiVinduTilbake(v);

    if (UrlFraKommandolinjen(v)) v.avslutt(lyktes ? 0 : 1);
    v.settUrl(QString());
}

QString Sluttfil(const QString& mappe, const QString& tittel, const QString& endelse, bool lyd) {
    QString navn = tittel;
    navn.replace(QLatin1Char('/'), QLatin1Char('_'));
    navn.replace(QChar(u'\0'), QLatin1Char('_'));
    if (lyd) {
        navn.replace(QLatin1Char('\r'), QLatin1Char(' '));
        navn.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    // "..", a hidden name or one that reads as an option.
    for (int i = 0; i < navn.size() && (navn[i] == QLatin1Char('.') || navn[i] == QLatin1Char('-')); ++i)
        navn[i] = QLatin1Char('_');
    const int grense = 255 - int(endelse.toUtf8().size());
    while (!navn.isEmpty() && navn.toUtf8().size() > grense) {
        navn.chop(1);
        if (!navn.isEmpty() && navn.back().isHighSurrogate()) navn.chop(1);
    }
    QString sti = mappe + QLatin1Char('/') + navn + endelse;
    if (lyd) {
        sti.replace(QLatin1Char('\r'), QLatin1Char(' '));
        sti.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    return sti;
}

} // namespace vmt
