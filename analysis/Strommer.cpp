#include "analysis/Strommer.h"

#include "analysis/Kjoring.h"
#include "analysis/Klipp.h"
#include "analysis/Lesbarhet.h"
#include "analysis/Program.h"
#include "analysis/Spor.h"
#include "analysis/VmtMedia.h"
#include "subtitles/UndertekstKilder.h"
#include "web/Attributter.h"
#include "web/HentSide.h"
#include "web/Kutt.h"
#include "web/Tekst.h"

#include <QFile>

namespace vmt {

namespace {

const QString Strominf = QStringLiteral("#EXT-X-STREAM-INF:");

// Splits at "\n" only: a "\r" before it stays at the end of the entry, and a
// final "\n" gives no empty last entry.
QStringList Linjer(const QByteArray& tekst) {
    QList<QByteArray> deler = tekst.split('\n');
    if (!deler.isEmpty() && deler.last().isEmpty()) deler.removeLast();
    QStringList linjer;
    linjer.reserve(deler.size());
    for (const QByteArray& d : deler)
        linjer << Win1252(d);
    return linjer;
}

void LagreParamliste(const Kjoring& k, const QStringList& liste) {
    const QString fil = k.tempFil(QStringLiteral("debug-paramliste.txt"));
    k.logg(QStringLiteral("Debug: master.m8u8 paramliste lagret i ") + fil);
    QFile f(fil);
    bool ok = f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    for (const QString& linje : liste)
        ok = ok && f.write(TilWin1252(linje) + '\n') >= 0;
    if (!ok)
        throw std::runtime_error(QStringLiteral("Kan ikke opprette filen \"%1\".").arg(fil).toStdString());
}

// The playlist address named by the manifest.
QByteArray AdresseFraManifest(const QByteArray& lenke, const QByteArray& manifest) {
    const char* assets = "\"assets\":[{\"url\":\"";
    if (manifest.contains(assets)) return VerdiEtter(manifest, assets);
    if (!manifest.contains("<id>"))
        return Serverrot(lenke) + kutt::Foran(TekstEtterEllerFraLengde(manifest, "path="), ";") +
               "master.m3u8";
    QByteArray id = kutt::Foran(TekstEtterEllerFraLengde(manifest, "<id>"), "</");
    const qsizetype p = id.indexOf("csmil_0");
    if (p >= 0) id.replace(p, qsizetype(qstrlen("csmil_0")), "csmil/master.m3u8");
    return Serverrot(lenke) + "/i" + id;
}

const char* const Hdcore = "?hdcore=3.7.0";

// Resolves the manifest between the programme and its master playlist.
// False when the manifest could not be fetched.
bool ManifestSteg(Kjoring& k) {
    const bool debug = k.valg(Valg::Debug);
    if (k.MasterDirekte) return true;
    if (k.MediaLenke.contains("playlist.m3u8")) {
        if (debug) k.logg(QStringLiteral("Debug: Driter i master.m3u8, har playlist.m3u8"));
        return true;
    }
    k.MediaLenke += Hdcore;
    if (debug) k.logg(QStringLiteral("Debug: Sjekker for manifest.m3u8 : ") + Win1252(k.MediaLenke));
    k.ManifestTekst = HentSide(k.rapport, Win1252(k.MediaLenke), QString(), true);
    if (k.ManifestTekst.isEmpty()) {
        k.logg(k.UlesbartDokument.isEmpty()
                   ? QStringLiteral(
                         "Feil! Greide ikke å laste ned manifest.m3u8, ikke rettigheter. Er du i feil land?")
                   : UlesbartMelding(k));
        k.giOpp();
        return false;
    }
    if (debug) {
        k.logg(QStringLiteral("Debug: Fant manifest.f4m : ") + Win1252(k.MediaLenke));
        k.program.ParamListe = Linjer(k.ManifestTekst); // scratch, as the debug file's lines
        DebugLagre(k.steg(), k.ManifestTekst, QStringLiteral("debug-manifest.txt"),
                   QStringLiteral("Debug: manifest.m8u8 lagret i "));
    }
    VttFraManifest(k.steg(), k.ManifestTekst, k.program.VttFilnavn);
    k.MediaLenke = AdresseFraManifest(k.MediaLenke, k.ManifestTekst);
    return true;
}

QString utenLinjeslutt(QString s) {
    while (!s.isEmpty() && (s.back() == QLatin1Char('\r') || s.back() == QLatin1Char('\n')))
        s.chop(1);
    return s;
}

} // namespace

qint64 LesBitsPerSek(const QString& valgt, bool* ok) {
    const QString merke = QStringLiteral("BANDWIDTH=");
    const qsizetype p = valgt.indexOf(merke);
    *ok = false;
    if (p < 0) return 0;
    const qsizetype start = p + merke.size();
    qsizetype slutt = valgt.indexOf(QLatin1Char(','), start);
    if (slutt < 0) slutt = valgt.size();
    return valgt.mid(start, slutt - start).toInt(ok);
}

QString ValgtParam(const QString& tekst) {
    return QString(tekst).replace(QStringLiteral(", "), QStringLiteral(","));
}

QString FinnLydLenke(const QStringList& paramListe, const QString& valgtParam) {
    const QString gruppe = Lydgruppe(valgtParam);
    if (gruppe.isNull()) return QString();
    for (int i = 0; i + 1 < paramListe.size(); ++i) {
        const QString& l = paramListe[i];
        const QString liste = LydgruppeAttributter(l, gruppe);
        if (liste.isNull()) continue;
        const QString uri = Attributt(liste, QStringLiteral("URI"));
        // A rendition without its own playlist is carried in the stream itself.
        if (uri.isEmpty()) return QString();
        // Text before the first "#" is the base put in front of a relative URI.
        return l.left(l.indexOf(QLatin1Char('#'))) + uri;
    }
    return QString();
}

QString FinnStreamLenke(const QStringList& paramListe, int linje, const QString& valgtParam) {
    if (linje >= 0 && linje + 1 < paramListe.size()) return utenLinjeslutt(paramListe[linje + 1]);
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

StromOppforing StromOppforingFra(const QStringList& paramListe, int linje) {
    StromOppforing e;
    e.linje = linje;
    e.tekst = StromValgtekst(paramListe.value(linje));
    const QString param = ValgtParam(e.tekst);
    bool ok = false;
    e.bandbredde = LesBitsPerSek(param, &ok);
    if (!ok) e.bandbredde = 0;
    e.opplosning = kutt::Mellom(QString(param + u','), u"RESOLUTION=", u",");
    e.lydgruppe = Lydgruppe(param);
    e.adresse = FinnStreamLenke(paramListe, linje, param);
    return e;
}

QByteArray Serverrot(const QByteArray& adresse) {
    const qsizetype p = adresse.indexOf('/', 9);
    return p < 0 ? QByteArray() : adresse.left(p + 1);
}

QString StromValgtekst(const QString& linje) {
    QString t = linje.mid(Strominf.size());
    for (const QString& bit : {QStringLiteral("CLOSED-CAPTIONS=NONE,"), QStringLiteral("PROGRAM-ID=1,")}) {
        const qsizetype p = t.indexOf(bit);
        if (p >= 0) t.remove(p, bit.size());
    }
    return t.replace(QLatin1Char(','), QStringLiteral(", "));
}

int Forhandsvalg(const QStringList& valg) {
    int indeks = int(valg.size()) - 1;
    for (const char* opplosning : {"RESOLUTION=1280x720", "RESOLUTION=1920x1080"})
        for (int i = 0; i < valg.size(); ++i)
            if (valg[i].contains(QLatin1String(opplosning))) indeks = i;
    return indeks;
}

// A quoted attribute's value replaced in an attribute list ("GROUP-ID", "AUDIO").
static QString MedAttributt(QString linje, const QString& navn, const QString& gammel, const QString& ny) {
    return linje.replace(navn + QStringLiteral("=\"") + gammel + QLatin1Char('"'),
                         navn + QStringLiteral("=\"") + ny + QLatin1Char('"'));
}

// The streams of another version of the programme, after the master's: its
// lines go into the stream list with their own base, its audio groups
// renamed so that a stream of one version never takes the sound of another,
// and its entries named by the version ("Synstolket: BANDWIDTH=..."). A
// version whose sound differs also lends it, as a named rendition, to every
// audio group of the master's streams, for "Alle lydspor". A version whose
// playlist cannot be had is left out with a note.
static void LeggTilVariant(Kjoring& k, Program& p, const DagensVariant& variant, const QStringList& grupper) {
    const QByteArray tekst = HentSide(k.rapport, variant.master, p.adresse, true);
    if (tekst.isEmpty()) {
        k.logg(QStringLiteral("Info: Fant ikke strømmene til versjonen \"%1\", den tilbys ikke")
                   .arg(variant.navn));
        return;
    }
    const QString base = variant.master.left(variant.master.lastIndexOf(QLatin1Char('/')) + 1);
    const QString merke = QLatin1Char('-') + variant.navn.toLower();
    QStringList linjer = Linjer(tekst);
    QVector<int> strominf;
    Lydspor lyd; // the version's sound: its default rendition, else its first
    for (int i = 0; i < linjer.size(); ++i) {
        QString& linje = linjer[i];
        if (linje.contains(QStringLiteral(".m3u8")) && !linje.contains(QStringLiteral("http")))
            linje.prepend(base);
        const qsizetype tagg = linje.indexOf(QLatin1Char('#'));
        const QString liste = tagg < 0 ? QString() : linje.mid(linje.indexOf(QLatin1Char(':'), tagg) + 1);
        if (linje.contains(Strominf)) {
            const QString gruppe = Lydgruppe(liste);
            if (!gruppe.isEmpty())
                linje = MedAttributt(linje, QStringLiteral("AUDIO"), gruppe, gruppe + merke);
            strominf << i;
            continue;
        }
        if (!linje.contains(QStringLiteral("#EXT-X-MEDIA:"))) continue;
        const QString gruppe = Attributt(liste, QStringLiteral("GROUP-ID"));
        if (Attributt(liste, QStringLiteral("TYPE")) != QLatin1String("AUDIO") || gruppe.isEmpty()) continue;
        const QString uri = Attributt(liste, QStringLiteral("URI"));
        const bool standard = Attributt(liste, QStringLiteral("DEFAULT")) == QLatin1String("YES");
        if (!uri.isEmpty() && (lyd.adresse.isEmpty() || (standard && !lyd.standard))) {
            lyd.adresse = (tagg > 0 ? linje.left(tagg) : QString()) + uri;
            lyd.sprak = Attributt(liste, QStringLiteral("LANGUAGE"));
            lyd.standard = standard;
        }
        linje = MedAttributt(linje, QStringLiteral("GROUP-ID"), gruppe, gruppe + merke);
    }
    const int forste = int(p.ParamListe.size());
    p.ParamListe << linjer;
    for (const int i : strominf) {
        StromOppforing e = StromOppforingFra(p.ParamListe, forste + i);
        // The name in front of BANDWIDTH, which is read by its marker: an
        // attribute read by name (AUDIO) must not follow the name. Without
        // BANDWIDTH the name goes last.
        QStringList deler = e.tekst.split(QStringLiteral(", "));
        qsizetype b = deler.size() - 1;
        while (b >= 0 && !deler[b].startsWith(QLatin1String("BANDWIDTH=")))
            --b;
        if (b >= 0) {
            deler.move(b, 0);
            e.tekst = variant.navn + QStringLiteral(": ") + deler.join(QStringLiteral(", "));
        } else {
            e.tekst += QStringLiteral(", ") + variant.navn;
        }
        p.strommer << e;
    }
    // Only an address of the web: a relative one without a base names nothing.
    if (!variant.lydspor || !lyd.adresse.startsWith(QLatin1String("http"))) return;
    const QString sprak = lyd.sprak.isEmpty() ? QString() : QStringLiteral(",LANGUAGE=\"%1\"").arg(lyd.sprak);
    for (const QString& gruppe : grupper)
        p.ParamListe << QStringLiteral("#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"%1\",NAME=\"%2\"%3,DEFAULT=NO,"
                                       "AUTOSELECT=NO,URI=\"%4\"")
                            .arg(gruppe, variant.navn, sprak, lyd.adresse);
}

// The master playlist made the programme's stream list: relative playlists
// given the master's folder, one entry per stream line, the pre-selection.
// Returns the items' texts.
static QStringList ByggStromliste(Kjoring& k, const QByteArray& master) {
    const bool debug = k.valg(Valg::Debug);
    Program& p = k.program;
    p.strommer.clear();
    p.ParamListe.clear();
    k.rapport.pump();
    p.ParamListe = Linjer(master);

    // A relative playlist reference gets the master's folder in front.
    const QString base = Win1252(k.MediaLenke.left(k.MediaLenke.lastIndexOf('/') + 1));
    QVector<int> strominfLinjer;
    for (int i = 0; i < p.ParamListe.size(); ++i) {
        QString& linje = p.ParamListe[i];
        if (linje.contains(Strominf)) {
            if (debug) k.logg(QStringLiteral("Debug: ") + linje.mid(Strominf.size()));
            strominfLinjer << i;
        } else if (linje.contains(QStringLiteral(".m3u8")) && !linje.contains(QStringLiteral("http"))) {
            linje.prepend(base);
        }
    }
    // The entries are made once every relative address has its base.
    for (const int i : strominfLinjer)
        p.strommer << StromOppforingFra(p.ParamListe, i);
    QStringList valg;
    for (const StromOppforing& e : p.strommer)
        valg << e.tekst;
    p.tittel = k.Tittel;
    p.forhandsvalg = Forhandsvalg(valg);
    // The other versions follow; the pre-selection stays among the programme's own.
    QStringList grupper;
    for (const StromOppforing& e : p.strommer)
        if (!e.lydgruppe.isEmpty() && !grupper.contains(e.lydgruppe)) grupper << e.lydgruppe;
    for (const DagensVariant& variant : k.Varianter)
        LeggTilVariant(k, p, variant, grupper);
    for (qsizetype i = valg.size(); i < p.strommer.size(); ++i)
        valg << p.strommer[i].tekst;

    return valg;
}

bool ErPodkastLenke(const QByteArray& medieLenke) {
    return medieLenke.contains("/radio/catalog/podcast/") || medieLenke.toUpper().contains(".MP3");
}

QByteArray ManifestAdresse(const QByteArray& medieLenke, bool masterDirekte) {
    if (!medieLenke.contains("http") || ErPodkastLenke(medieLenke) || masterDirekte ||
        medieLenke.contains("playlist.m3u8"))
        return QByteArray();
    return medieLenke + Hdcore;
}

StromUtfall StromSteg(Kjoring& k) {
    const bool debug = k.valg(Valg::Debug);

    if (!k.MediaLenke.contains("http")) {
        k.logg(k.UlesbartDokument.isEmpty()
                   ? QStringLiteral("Feil! Ikke en gyldig url, fant ikke manifest.f4m")
                   : UlesbartMelding(k));
        k.tomUrl = true;
        return StromUtfall::Ferdig;
    }

    if (k.MediaLenke.contains("/radio/catalog/podcast/")) PodkastManifest(k);
    if (k.MediaLenke.toUpper().contains(".MP3")) {
        // The episode is the file itself: the download takes it from here.
        k.tittelFelt = k.Tittel;
        return StromUtfall::Podkast;
    }

    if (!ManifestSteg(k)) return StromUtfall::Ferdig;

    k.logg(QStringLiteral("Gyldig side, henter liste over ulike streams (master.m3u8)..."));
    if (debug) k.logg(QStringLiteral("Debug: master.m3u8 funnet som ") + Win1252(k.MediaLenke));
    const QByteArray master = HentSide(k.rapport, Win1252(k.MediaLenke), k.program.adresse, true);
    if (master.isEmpty()) {
        k.logg(k.UlesbartDokument.isEmpty()
                   ? QStringLiteral(
                         "Feil! Greide ikke å laste ned master.m3u8, ikke rettigheter. Er du i feil land?")
                   : UlesbartMelding(k));
        k.giOpp();
        return StromUtfall::Ferdig;
    }
    if (debug) {
        k.program.ParamListe = Linjer(master);
        DebugLagre(k.steg(), master, QStringLiteral("debug-master.txt"),
                   QStringLiteral("Debug: master.m8u8 lagret i "));
    }
    k.tittelFelt = k.Tittel;

    Program& p = k.program;
    const QStringList valg = ByggStromliste(k, master);
    if (debug) LagreParamliste(k, p.ParamListe);
    if (debug) k.logg(QStringLiteral("Debug: %1 streams funnet.").arg(valg.size()));
    k.logg(QStringLiteral("%1 ulike streams funnet, velg en for nedlasting.").arg(valg.size()));
    if (valg.isEmpty()) {
        k.logg(QStringLiteral("Feil! Spillelisten master.m3u8 inneholder ingen streams: ") +
                   Win1252(k.MediaLenke),
               true);
        return StromUtfall::Ferdig;
    }
    return StromUtfall::Strommer;
}

} // namespace vmt
