#include "download/Ko.h"

#include "download/Etterbehandling.h"

#include <QSet>

namespace vmt {

namespace {

// Bytes of UTF-8, counted as the final file's name counts them.
qsizetype Bytes(const QString& tekst) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < tekst.size(); ++i) {
        const char16_t c = tekst[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < tekst.size() &&
            QChar::isLowSurrogate(tekst[i + 1].unicode())) {
            n += 4;
            ++i;
        } else {
            n += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        }
    }
    return n;
}

// The text cut at a character boundary to at most grense bytes, without
// blanks at the cut.
QString Kuttet(const QString& tekst, qsizetype grense) {
    if (Bytes(tekst) <= grense) return tekst;
    qsizetype n = 0;
    qsizetype i = 0;
    while (i < tekst.size()) {
        const char16_t c = tekst[i].unicode();
        const bool par = QChar::isHighSurrogate(c) && i + 1 < tekst.size() &&
                         QChar::isLowSurrogate(tekst[i + 1].unicode());
        const qsizetype lengde = par ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (n + lengde > grense) break;
        n += lengde;
        i += par ? 2 : 1;
    }
    QString ut = tekst.left(i);
    while (!ut.isEmpty() && ut.back().isSpace())
        ut.chop(1);
    return ut;
}

// "serie - plass - tittel (merke)" without the empty parts.
QString Sammen(const QString& serie, const QString& plass, const QString& tittel, const QString& merke) {
    QStringList deler;
    for (const QString& del : {serie, plass, tittel})
        if (!del.isEmpty()) deler << del;
    QString navn = deler.join(QStringLiteral(" - "));
    if (!merke.isEmpty()) navn += QStringLiteral(" (") + merke + QLatin1Char(')');
    return navn;
}

// Two names that would be one file: the same after the final file's rules,
// and alike but for case, as on a file system that ignores case.
QString Nokkel(const QString& navn) {
    return Sluttfil(QString(), navn, QString(), false).toCaseFolded();
}

} // namespace

QString EpisodeNavn(const QString& serie, const KatalogSesong& s, const KatalogEpisode& e, int sifre,
                    const QString& merke) {
    QStringList deler;
    if (s.nummer > 0)
        deler << QStringLiteral("sesong %1").arg(s.nummer);
    else if (!s.tittel.isEmpty() && s.tittel != serie)
        // A season without a number (one named by a date) goes by its title.
        deler << s.tittel;
    if (e.nummer > 0)
        deler << QStringLiteral("episode %1").arg(e.nummer, qMax(sifre, 2), 10, QLatin1Char('0'));
    else if (!e.dato.isEmpty())
        deler << e.dato;
    QString plass = deler.join(QStringLiteral(", "));
    // The episode's title only: the catalogue's subtitle is a description.
    QString tittel = e.tittel;
    if (tittel == serie) tittel.clear();
    // Nothing else tells the episode apart: its identifier does.
    if (plass.isEmpty() && tittel.isEmpty()) plass = e.id;
    QString navnSerie = serie;
    if (Bytes(Sammen(navnSerie, plass, tittel, merke)) > MaksNavnBytes) {
        // The series' name and the title share what the rest leaves; each
        // gets half, and what one does not need goes to the other.
        const qsizetype rom =
            MaksNavnBytes - Bytes(Sammen(QStringLiteral("x"), plass, QStringLiteral("x"), merke)) + 2;
        navnSerie = Kuttet(serie, qMax(rom / 2, rom - Bytes(tittel)));
        tittel = Kuttet(tittel, rom - Bytes(navnSerie));
    }
    QString navn = Sammen(navnSerie, plass, tittel, merke);
    // Only an identifier too long for any name is left to cut.
    navn = Kuttet(navn, MaksNavnBytes);
    // A name is one file name: no folder separators or line ends.
    for (const QChar c : {QChar(u'/'), QChar(u'\\'), QChar(u'\r'), QChar(u'\n'), QChar(u':')})
        navn.replace(c, QLatin1Char('_'));
    return navn;
}

Mediedata EpisodeData(const Katalog& k, const KatalogSesong& s, const KatalogEpisode& e) {
    Mediedata d;
    d.serie = k.tittel;
    d.tittel = e.tittel;
    d.sesong = s.nummer;
    d.episode = e.nummer;
    d.dato = e.dato;
    d.id = e.id;
    d.beskrivelse = e.undertittel; // the catalogue's subtitle describes the episode
    d.adresse = e.adresse;
    d.sekunder = e.sekunder;
    d.kanal = TjenesteFraAdresse(e.adresse);
    return d;
}

QVector<KoEpisode> KoFraKatalog(const Katalog& k, const QString& regel) {
    QVector<KoEpisode> ko;
    if (!regel.trimmed().isEmpty()) {
        QSet<QString> brukt;
        for (const KatalogSesong& s : k.sesonger)
            for (const KatalogEpisode& e : s.episoder) {
                if (!e.tilgjengelig || e.adresse.isEmpty()) continue;
                const Mediedata d = EpisodeData(k, s, e);
                const RegelNavn r = NavnFraRegel(regel, d);
                QString navn = r.navn;
                // The first keeps the plain name, so that a later run finds its file.
                for (int n = 1; brukt.contains((r.mappe + QLatin1Char('/') + navn).toCaseFolded()); ++n) {
                    const QString merke = QStringLiteral(" (") +
                                          (n == 1 ? e.id : e.id + QStringLiteral("-%1").arg(n)) +
                                          QLatin1Char(')');
                    navn = RensDel(RensDel(r.navn, MaksNavnBytes - merke.toUtf8().size()) + merke,
                                   MaksNavnBytes);
                }
                brukt.insert((r.mappe + QLatin1Char('/') + navn).toCaseFolded());
                ko << KoEpisode{e.adresse, navn, r.mappe, d};
            }
        return ko;
    }
    QSet<QString> brukt;
    for (const KatalogSesong& s : k.sesonger) {
        int storst = 0;
        for (const KatalogEpisode& e : s.episoder)
            storst = qMax(storst, e.nummer);
        const int sifre = int(QString::number(storst).size());
        for (const KatalogEpisode& e : s.episoder) {
            if (!e.tilgjengelig || e.adresse.isEmpty()) continue;
            // The first keeps the plain name, so that a later run finds its file.
            QString navn = EpisodeNavn(k.tittel, s, e, sifre);
            for (int n = 1; brukt.contains(Nokkel(navn)); ++n)
                navn =
                    EpisodeNavn(k.tittel, s, e, sifre, n == 1 ? e.id : e.id + QStringLiteral("-%1").arg(n));
            brukt.insert(Nokkel(navn));
            ko << KoEpisode{e.adresse, navn, QString(), EpisodeData(k, s, e)};
        }
    }
    return ko;
}

} // namespace vmt
