#include "subtitles/UndertekstKilder.h"

#include "analysis/Kjoring.h"
#include "chapters/Tid.h"
#include "shell/Vindu.h"
#include "subtitles/TtmlTilVtt.h"
#include "web/Endepunkter.h"
#include "web/HentSide.h"
#include "web/Kutt.h"
#include "web/Soker.h"
#include "web/Tekst.h"

#include <QFile>
#include <QList>

namespace vmt {

namespace {

void Debug(Vindu& v, const QString& tekst) {
    if (v.valg(Valg::Debug)) v.LoggLinje(QStringLiteral("Debug: ") + tekst);
}

[[noreturn]] void KanIkkeSkrive(const QString& sti) {
    throw Konverteringsfeil(QStringLiteral("Kan ikke opprette filen %1").arg(sti).toUtf8().toStdString());
}

// The address after the last marker, up to the next quote. With medH the
// marker's final "h" starts the address.
QByteArray AdresseEtterSiste(const QByteArray& dokument, const QByteArray& merke, bool medH) {
    const int pos = SisteForekomst(merke, dokument); // 1-based
    const qsizetype start = pos - 1 + merke.size() - (medH ? 1 : 0);
    const qsizetype slutt = dokument.indexOf('"', start);
    return slutt < 0 ? QByteArray() : dokument.mid(start, slutt - start);
}

// Sources 2 and 3: the WebVTT file as served, nothing read or changed.
void HentVtt(Vindu& v, const QByteArray& dokument, int kilde) {
    static const QByteArray merke = "\"webVtt\":\"h";
    Tilstand& s = v.tilstand();
    if (!dokument.contains(merke) || !s.VttFilnavn.isEmpty()) return;
    const QString adresse = Win1252(AdresseEtterSiste(dokument, merke, true));
    s.VttFilnavn = TempFilnavn(v, QStringLiteral("temp-subs.vtt"));
    if (HentSide(v, adresse, v.url(), false, s.VttFilnavn, Mottak::BareFil).isEmpty()) {
        s.VttFilnavn.clear();
        Debug(v, QStringLiteral("Nedlasting av subs vtt %1 \"%2\" feilet").arg(kilde).arg(adresse));
    } else {
        Debug(v, QStringLiteral("Lagrer subs vtt %1 til %2").arg(kilde).arg(s.VttFilnavn));
    }
}

QByteArray RensSrtTekst(QByteArray t) {
    t.replace("<span style=\"italic\">", "<i>");
    t.replace("</span>", "</i>");
    t.replace("\r\n", QByteArray());
    t.replace("        ", QByteArray());
    t = kutt::Trim(t);
    t.replace("<br />", "\r\n");
    t.replace("&amp;", "&");
    t.replace("  ", " ");
    if (t.endsWith(" .")) t.remove(t.size() - 2, 1);
    t.replace(". &amp;", "&");
    return t;
}

// Every entry followed by CR LF, bytes unchanged.
bool SkrivListe(const QString& sti, const QList<QByteArray>& linjer) {
    QByteArray ut;
    for (const QByteArray& l : linjer)
        ut += l + "\r\n";
    QFile f(sti);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(ut) == ut.size() && f.flush();
}

} // namespace

void UndertekstKilde1(Vindu& v, Kjoring& k) {
    static const QByteArray merke = "\"subtitlesUrlPath\":\"";
    Tilstand& s = v.tilstand();
    if (!k.ProgramDokument.contains(merke) || !s.VttFilnavn.isEmpty()) return;
    const QString adresse = Win1252(AdresseEtterSiste(k.ProgramDokument, merke, false));
    s.VttFilnavn = TempFilnavn(v, QStringLiteral("temp-subs.ttml"));
    const QByteArray ttml = HentSide(v, adresse, v.url(), false, s.VttFilnavn, Mottak::Tekst);
    if (ttml.isEmpty()) {
        s.VttFilnavn.clear();
        Debug(v, QStringLiteral("Nedlasting av subs ttml 1 \"%1\" feilet").arg(adresse));
        return;
    }
    Debug(v, QStringLiteral("Lagrer subs ttml 1 til ") + s.VttFilnavn);
    const QByteArray vtt = TtmlTilVtt(ttml);
    if (!v.valg(Valg::Debug)) QFile::remove(s.VttFilnavn);
    s.VttFilnavn = TempFilnavn(v, QStringLiteral("temp-subs.vtt"));
    if (!SkrivLinjer(s.VttFilnavn, vtt)) {
        const QString sti = s.VttFilnavn;
        s.VttFilnavn.clear();
        KanIkkeSkrive(sti);
    }
    Debug(v, QStringLiteral("Lagrer subs ttml konvertert til vtt 1 til ") + s.VttFilnavn);
}

void UndertekstKilde2(Vindu& v, Kjoring& k) {
    HentVtt(v, k.ProgramDokument, 2);
}

void UndertekstKilde3(Vindu& v, Kjoring& k) {
    HentVtt(v, k.ManifestTekst, 3);
}

QList<QByteArray> SrtFraUndertekstside(const QByteArray& dok) {
    const QByteArray merke = dok.contains("<p data-begin=") ? "<p data-begin=" : "<p begin=";
    QList<QByteArray> linjer;
    int n = 0;
    // The rest of the document starts at d; each round moves past one marker.
    // A paragraph's start and text are read up to the next marker at most, so
    // no part of the document is read twice; its duration is the first "dur="
    // at or after it, also when that belongs to a later paragraph, and is
    // read once for all paragraphs that share it.
    Soker avsnittSoker(dok, merke), durSoker(dok, "dur="), sitatSoker(dok, "\"");
    qsizetype durPos = -2;
    QByteArray durVerdi;
    for (qsizetype d = 0; (d = avsnittSoker.neste(d)) >= 0; d += 4) {
        ++n;
        const qsizetype fra = d + merke.size() - 1; // from the "="
        const qsizetype neste = avsnittSoker.neste(d + 4);
        const QByteArrayView avsnitt =
            QByteArrayView(dok).sliced(fra, (neste < 0 ? dok.size() : neste) - fra);
        QByteArray start = kutt::Mellom(avsnitt, "\"", "\"");
        start.replace('.', ',');
        QByteArray varighet = "00:00:02,000";
        const qsizetype dur = durSoker.neste(fra);
        if (dur >= 0) {
            if (dur != durPos) {
                // After "dur=" and the opening quote, up to the next quote.
                const qsizetype a = dur + 5;
                const qsizetype b = a < dok.size() ? sitatSoker.neste(a) : -1;
                durVerdi = b < 0 ? QByteArray() : dok.mid(a, b - a);
                durVerdi.replace('.', ',');
                durPos = dur;
            }
            varighet = durVerdi;
        }
        const QByteArray tekst = RensSrtTekst(kutt::Mellom(avsnitt, "\">", "</p>"));

        linjer << QByteArray::number(n);
        if (varighet == "00:00:00,000") varighet = "00:00:02,000";
        const QTime slutt = TidFraTekst(start).addMSecs(QTime(0, 0).msecsTo(TidFraTekst(varighet)));
        linjer << start + " --> " + TidTekst(slutt, ',');
        linjer << tekst + "\r\n";
    }
    return linjer;
}

void UndertekstSide(Vindu& v, Kjoring& k) {
    const QByteArray& side = k.SideTekst;
    QByteArray sti;
    if (side.contains("data-subtitlesurl"))
        sti = kutt::Mellom(kutt::Etter(side, "data-subtitlesurl"), "\"", "\"");
    else if (side.contains("/programsubtitles/"))
        sti = kutt::Foran(side.mid(side.indexOf("/programsubtitles/")), "\"");
    else
        return;
    QString adresse = endepunkter().TvWeb + Win1252(sti);
    const qsizetype html = adresse.indexOf(QStringLiteral("/html"));
    if (html >= 0) adresse.remove(html, 5);

    Debug(v, QStringLiteral("Laster undertekst"));
    const QByteArray dok = HentSide(v, adresse, QString(), true, QString(), Mottak::Tekst);
    if (v.valg(Valg::Debug)) {
        const QString f = TempFilnavn(v, QStringLiteral("debug-subs.txt"));
        Debug(v, QStringLiteral("Rå undertekst lagret i ") + f);
        if (!SkrivLinjer(f, dok)) KanIkkeSkrive(f);
    }

    QList<QByteArray> linjer = SrtFraUndertekstside(dok);

    Tilstand& s = v.tilstand();
    if (linjer.isEmpty()) {
        v.LoggLinje(QStringLiteral("Feil! ") + k.Tittel + QStringLiteral(".srt finnes ikke - hva skjer?"));
        return;
    }
    linjer.first().prepend("\xEF\xBB\xBF");
    const QString srt = TempFilnavn(v, QStringLiteral("temp-subs.srt"));
    if (!SkrivListe(srt, linjer)) KanIkkeSkrive(srt);
    s.SrtFilnavn = srt;
    v.LoggLinje(QStringLiteral("Undertekst ") + s.SrtFilnavn + QStringLiteral(" lastet ned"));
}

} // namespace vmt
