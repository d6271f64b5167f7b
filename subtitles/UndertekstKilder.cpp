/*
 * Fetches a programme's subtitles from one of three kinds of source: a TTML file that is converted
 * to WebVTT, a WebVTT file saved exactly as served, or an HTML subtitle page rebuilt as SRT. The
 * TTML and WebVTT entry points take the file name by reference and return at once when it is
 * already set, so a caller can try the sources in turn and keep the first that succeeds. A failed
 * download clears the name and only writes a debug line, while a file that cannot be written
 * throws Konverteringsfeil. All files go to the step's temporary files through s.tempFil.
 */
#include "subtitles/UndertekstKilder.h"

#include "chapters/Tid.h"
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

void Debug(const Steg& s, const QString& tekst) {
    s.debugLogg(QStringLiteral("Debug: ") + tekst);
}

[[noreturn]] void KanIkkeSkrive(const QString& sti) {
    throw Konverteringsfeil(QStringLiteral("Kan ikke opprette filen %1").arg(sti).toUtf8().toStdString());
}

// The address after the last marker, up to the next quote. With medH the
// marker's final "h" starts the address.
QByteArray AdresseEtterSiste(const QByteArray& dokument, const QByteArray& merke, bool medH) {
    // Callers check with contains first, so the marker is found. For example, with the WebVTT
    // marker (11 bytes) at index 10, pos is 11 and start is 10 + 11 - 1 = 20, which is where the
    // marker's "h" sits.
    const int pos = SisteForekomst(merke, dokument); // 1-based
    const qsizetype start = pos - 1 + merke.size() - (medH ? 1 : 0);
    const qsizetype slutt = dokument.indexOf('"', start);
    return slutt < 0 ? QByteArray() : dokument.mid(start, slutt - start);
}

const QByteArray TtmlMerke = "\"subtitlesUrlPath\":\"";
const QByteArray VttMerke = "\"webVtt\":\"h";

QString TtmlAdresse(const QByteArray& dokument) {
    return Win1252(AdresseEtterSiste(dokument, TtmlMerke, false));
}
QString VttAdresse(const QByteArray& dokument) {
    return Win1252(AdresseEtterSiste(dokument, VttMerke, true));
}

// Sources 2 and 3: the WebVTT file as served, nothing read or changed.
void HentVtt(const Steg& s, const QByteArray& dokument, int kilde, QString& vttFilnavn) {
    // A name that is already set means an earlier source has delivered a file, so this one is
    // skipped.
    if (!dokument.contains(VttMerke) || !vttFilnavn.isEmpty()) return;
    const QString adresse = VttAdresse(dokument);
    vttFilnavn = s.tempFil(QStringLiteral("temp-subs.vtt"));
    // An empty result counts as a failed download, and the name is cleared so a later source can
    // still try.
    if (HentSide(s.rapport, adresse, s.adresse, false, vttFilnavn, Mottak::BareFil).isEmpty()) {
        vttFilnavn.clear();
        Debug(s, QStringLiteral("Nedlasting av subs vtt %1 \"%2\" feilet").arg(kilde).arg(adresse));
    } else {
        Debug(s, QStringLiteral("Lagrer subs vtt %1 til %2").arg(kilde).arg(vttFilnavn));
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
    // The byte at size - 2 is the space, so " ." at the end becomes ".".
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

void TtmlFraProgramDokument(const Steg& s, const QByteArray& programDokument, QString& vttFilnavn) {
    if (!programDokument.contains(TtmlMerke) || !vttFilnavn.isEmpty()) return;
    const QString adresse = TtmlAdresse(programDokument);
    vttFilnavn = s.tempFil(QStringLiteral("temp-subs.ttml"));
    // The TTML is also saved under vttFilnavn, which for now names the .ttml file.
    const QByteArray ttml = HentSide(s.rapport, adresse, s.adresse, false, vttFilnavn, Mottak::Tekst);
    if (ttml.isEmpty()) {
        vttFilnavn.clear();
        Debug(s, QStringLiteral("Nedlasting av subs ttml 1 \"%1\" feilet").arg(adresse));
        return;
    }
    Debug(s, QStringLiteral("Lagrer subs ttml 1 til ") + vttFilnavn);
    const QByteArray vtt = TtmlTilVtt(ttml);
    // The raw TTML is kept only in debug mode.
    if (!s.debug) QFile::remove(vttFilnavn);
    vttFilnavn = s.tempFil(QStringLiteral("temp-subs.vtt"));
    if (!SkrivLinjer(vttFilnavn, vtt)) {
        // The path is copied before the name is cleared, so the error can still name the file
        // while the caller sees no subtitle file.
        const QString sti = vttFilnavn;
        vttFilnavn.clear();
        KanIkkeSkrive(sti);
    }
    Debug(s, QStringLiteral("Lagrer subs ttml konvertert til vtt 1 til ") + vttFilnavn);
}

QString UndertekstAdresseIProgramDokument(const QByteArray& programDokument) {
    if (programDokument.contains(TtmlMerke)) return TtmlAdresse(programDokument);
    if (programDokument.contains(VttMerke)) return VttAdresse(programDokument);
    return QString();
}

void VttFraProgramDokument(const Steg& s, const QByteArray& programDokument, QString& vttFilnavn) {
    HentVtt(s, programDokument, 2, vttFilnavn);
}

void VttFraManifest(const Steg& s, const QByteArray& manifest, QString& vttFilnavn) {
    HentVtt(s, manifest, 3, vttFilnavn);
}

QList<QByteArray> SrtFraUndertekstside(const QByteArray& dok) {
    // Pages that use "data-begin" are read with that marker; all others are read with "begin".
    const QByteArray merke = dok.contains("<p data-begin=") ? "<p data-begin=" : "<p begin=";
    QList<QByteArray> linjer;
    int n = 0;
    // The rest of the document starts at d; each round moves past one marker.
    // A paragraph's start and text are read up to the next marker at most, so
    // no part of the document is read twice; its duration is the first "dur="
    // at or after it, also when that belongs to a later paragraph, and is
    // read once for all paragraphs that share it.
    Soker avsnittSoker(dok, merke), durSoker(dok, "dur="), sitatSoker(dok, "\"");
    // A found position is never negative, so this starting value makes sure the first "dur=" is
    // always read.
    qsizetype durPos = -2;
    QByteArray durVerdi;
    // Adding 4 moves past the marker's start so the next search finds the following paragraph.
    // Cues are numbered from 1 by n.
    for (qsizetype d = 0; (d = avsnittSoker.neste(d)) >= 0; d += 4) {
        ++n;
        // With "<p begin=" (9 bytes) found at d, fra is d + 8, so the first quoted value after it
        // is the start time.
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
                // A "dur=" at the very end of the document leaves no quote to search for, which
                // gives an empty duration.
                const qsizetype b = a < dok.size() ? sitatSoker.neste(a) : -1;
                durVerdi = b < 0 ? QByteArray() : dok.mid(a, b - a);
                durVerdi.replace('.', ',');
                durPos = dur;
            }
            varighet = durVerdi;
        }
        const QByteArray tekst = RensSrtTekst(kutt::Mellom(avsnitt, "\">", "</p>"));

        linjer << QByteArray::number(n);
        // A zero duration would give a cue that ends where it starts, so it falls back to 2
        // seconds.
        if (varighet == "00:00:00,000") varighet = "00:00:02,000";
        // The end is the start plus the duration: 00:00:05,500 plus 00:00:02,000 gives
        // 00:00:07,500.
        const QTime slutt = TidFraTekst(start).addMSecs(QTime(0, 0).msecsTo(TidFraTekst(varighet)));
        // The text's own CR LF, together with the one SkrivListe adds, leaves the blank line that
        // separates SRT cues.
        linjer << start + " --> " + TidTekst(slutt, ',');
        linjer << tekst + "\r\n";
    }
    return linjer;
}

void UndertekstSide(const Steg& s, const QByteArray& side, const QString& arbeidstittel,
                    QString& srtFilnavn) {
    QByteArray sti;
    if (side.contains("data-subtitlesurl"))
        sti = kutt::Mellom(kutt::EtterEllerTom(side, "data-subtitlesurl"), "\"", "\"");
    else if (side.contains("/programsubtitles/"))
        sti = kutt::Foran(side.mid(side.indexOf("/programsubtitles/")), "\"");
    else
        return;
    // Only the first "/html" (5 characters) is removed from the address.
    QString adresse = endepunkter().TvWeb + Win1252(sti);
    const qsizetype html = adresse.indexOf(QStringLiteral("/html"));
    if (html >= 0) adresse.remove(html, 5);

    Debug(s, QStringLiteral("Laster undertekst"));
    const QByteArray dok = HentSide(s.rapport, adresse, QString(), true, QString(), Mottak::Tekst);
    if (s.debug) {
        const QString f = s.tempFil(QStringLiteral("debug-subs.txt"));
        Debug(s, QStringLiteral("Rå undertekst lagret i ") + f);
        if (!SkrivLinjer(f, dok)) KanIkkeSkrive(f);
    }

    QList<QByteArray> linjer = SrtFraUndertekstside(dok);

    if (linjer.isEmpty()) {
        s.logg(QStringLiteral("Feil! ") + arbeidstittel + QStringLiteral(".srt finnes ikke - hva skjer?"));
        return;
    }
    // The BOM goes in front of the first entry, the cue number "1", so it starts the file.
    linjer.first().prepend("\xEF\xBB\xBF");
    const QString srt = s.tempFil(QStringLiteral("temp-subs.srt"));
    if (!SkrivListe(srt, linjer)) KanIkkeSkrive(srt);
    srtFilnavn = srt;
    s.logg(QStringLiteral("Undertekst ") + srtFilnavn + QStringLiteral(" lastet ned"));
}

} // namespace vmt
