/*
 * Builds the working title of a run and prepares the page text for later steps. TittelSteg takes
 * the title element up to its first '|', cleans it, and keeps a copy without channel names. With
 * LeggtilEpisode it appends an episode part from the address and the extra title, and
 * LagSesongEpisode turns "N. episode (Sesong M)" into SmmEnn. DagensTittel applies the same rules
 * to a title from a programme document.
 */
#include "analysis/Tittel.h"

#include "analysis/Kjoring.h"
#include "analysis/Klipp.h"
#include "web/Kutt.h"
#include "web/Tekst.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>

namespace vmt {

namespace {

// Removed in this order, each only at its first occurrence.
const char* const Kanalnavn[] = {
    "VMT Radio - ",    " - VMT Radio",   "VMT TV - ", " - VMT TV",
    "VMT Super TV - ", "- VMT Super TV", " SVT Play", " (radioteater)",
};

// Trace: "X - VMT TV - Y" first matches "VMT TV - " and becomes "X - Y", so the later " - VMT TV"
// never applies.
QString UtenKanalnavn(QString t) {
    for (const char* navn : Kanalnavn) {
        const QString n = QString::fromUtf8(navn);
        const qsizetype p = t.indexOf(n);
        if (p >= 0) t.remove(p, n.size());
    }
    return t;
}

// The text of the title element: from the first "<title", after its first
// ">", up to the next "<".
QByteArray Tittelelement(QByteArrayView side) {
    // Views, not copies: a page can be large.
    QByteArrayView t = side.sliced(std::max<qsizetype>(side.indexOf("<title"), 0));
    // With no "<title" the view starts at the page start, because the index is clamped to 0. With
    // no '>' after it, -1 + 1 slices from 0.
    t = t.sliced(t.indexOf('>') + 1);
    return kutt::Foran(t, "<");
}

void RaskKutt(Kjoring& k) {
    qsizetype grense = 0;
    // A marker found at index i raises the limit to i + 1. An absent one gives -1 + 1 = 0 and
    // changes nothing, so the furthest marker wins.
    for (const char* m : {"\"mediaUrl\":", "hdsUrl", "master.m3u8?"})
        grense = std::max(grense, k.SideTekst.indexOf(m) + 1);
    // With no marker, the first 524288 bytes plus the margin are kept. A furthest marker at 1000
    // gives grense 1001, and 11241 bytes are kept.
    if (grense == 0) grense = 524288;
    k.SideTekst.truncate(grense + 10240);
    if (k.valg(Valg::Debug)) {
        k.logg(QStringLiteral("Debug: Rask html-dekoding på, grense ") + QString::number(grense));
        k.SideTekst.replace("\\u002F", "/");
        DebugLagre(k.steg(), k.SideTekst, QStringLiteral("debug-html-rask.txt"),
                   QStringLiteral("Debug: Lagrer rask-HTML fra nettsiden til "));
    }
}

QString Episodetillegg(const QString& adresse) {
    // Today's addresses: ".../sesong/2/episode/5/..." reads as "5. episode
    // (Sesong 2)", which LagSesongEpisode then shortens.
    static const QRegularExpression sesongEpisode(QStringLiteral("/sesong/(\\d+)/episode/(\\d+)(?:[/?#]|$)"));
    // The number must be followed by '/', '?', '#' or the end, so "/episode/5x" does not match.
    const QRegularExpressionMatch m = sesongEpisode.match(adresse);
    if (m.hasMatch()) return QStringLiteral(" - %1. episode (Sesong %2)").arg(m.captured(2), m.captured(1));
    // Older paths: "sesong-2/episode-5" becomes " - sesong 2, episode 5".
    const qsizetype p = adresse.indexOf(QStringLiteral("/sesong-"));
    if (p >= 0) {
        QString s = adresse.mid(p + 1);
        s.replace(QLatin1Char('/'), QStringLiteral(", ")).replace(QLatin1Char('-'), QLatin1Char(' '));
        return QStringLiteral(" - ") + s;
    }
    // Otherwise the last segment counts only as a date: "12-3-2021" becomes " - 12.3.2021", and
    // anything else adds nothing.
    QString s = adresse.mid(adresse.lastIndexOf(QLatin1Char('/')) + 1);
    s.replace(QLatin1Char('-'), QLatin1Char('.'));
    return ErDato(s) ? QStringLiteral(" - ") + s : QString();
}

} // namespace

bool ErDato(const QString& tekst) {
    static const QRegularExpression dato(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{2}|\\d{4})$"));
    const QRegularExpressionMatch m = dato.match(tekst);
    if (!m.hasMatch()) return false;
    // Two-digit years count as 20yy, and QDate rejects impossible days. "31.12.21" is valid;
    // "30.2.2020" is not.
    int aar = m.captured(3).toInt();
    if (m.captured(3).size() == 2) aar += 2000;
    return QDate(aar, m.captured(2).toInt(), m.captured(1).toInt()).isValid();
}

QString RensSidetittel(const QString& tittel) {
    QString t = DekodHtml(tittel);
    // Replacing '/' with ", " can leave double blanks, which the collapse below removes.
    t.replace(QLatin1Char(':'), QLatin1Char('_'))
        .replace(QLatin1Char('/'), QStringLiteral(", "))
        .replace(QLatin1Char('"'), QLatin1Char('\''))
        .replace(QLatin1Char('?'), QLatin1Char('_'))
        .replace(QLatin1Char('|'), QLatin1Char(' '));
    t = kutt::EnkleBlanke(kutt::EnkleBlanke(t));
    return kutt::Trim(t.replace(QStringLiteral(" - - "), QStringLiteral(" - ")));
}

QString LagSesongEpisode(const QString& t) {
    const QString sesongMerke = QStringLiteral("(Sesong ");
    const QString etter = t.mid(t.indexOf(sesongMerke) + sesongMerke.size());
    const qsizetype slutt = etter.indexOf(QLatin1Char(')'));
    const QString sesong = slutt < 0 ? QString() : etter.left(slutt);

    const qsizetype e = t.indexOf(QStringLiteral(". episode"));
    // The two characters before ". episode"; a character outside the basic
    // plane is one character, so its surrogate pair stays whole.
    qsizetype fra = e - 2;
    if (fra > 0 && t[fra].isLowSurrogate() && t[fra - 1].isHighSurrogate()) --fra;
    const QString episode = kutt::Trim(e < 2 ? t.left(std::max<qsizetype>(e, 0)) : t.mid(fra, e - fra));

    // Trace "Navn - 5. episode (Sesong 2)": sesong "2" and episode "5" give "S2", then "S02",
    // "S02E5" and "S02E05". The old phrase is then replaced, giving "Navn - S02E05".
    QString kode = QStringLiteral("S") + sesong;
    if (kode.size() == 2) kode.insert(1, QLatin1Char('0'));
    kode += QStringLiteral("E") + episode;
    if (kode.size() == 5) kode.insert(4, QLatin1Char('0'));

    const QString gammel = episode + QStringLiteral(". episode (Sesong ") + sesong + QStringLiteral(")");
    QString resultat = t;
    const qsizetype p = resultat.indexOf(gammel);
    if (p >= 0) resultat.replace(p, gammel.size(), kode);
    return resultat;
}

void TittelSteg(Kjoring& k) {
    QString t = Win1252(Tittelelement(k.SideTekst));
    const qsizetype strek = t.indexOf(QLatin1Char('|'));
    if (strek >= 0) t = kutt::Trim(t.left(strek));
    t = RensSidetittel(t);

    k.TittelUtenKanal = UtenKanalnavn(t);
    k.Tittel = k.valg(Valg::FjernKanal) ? k.TittelUtenKanal : t;

    if (k.valg(Valg::RaskHtmlSjekk)) RaskKutt(k);
    // The cut above measures its limit on the text before the escaped slashes are repaired.
    k.SideTekst.replace("\\u002F", "/");

    if (k.valg(Valg::LeggtilEpisode)) {
        k.Tittel += Episodetillegg(k.program.adresse);
        const QString ekstra = k.ekstraTittel;
        if (!ekstra.isEmpty()) k.Tittel += QStringLiteral(", ") + FjernUlovligeTegn(ekstra);
        if (k.Tittel.contains(QStringLiteral(". episode (Sesong "))) k.Tittel = LagSesongEpisode(k.Tittel);
    }
}

// Unlike TittelSteg, no '|' cut is made here, and channel names come off after cleaning.
// undertittel is joined only with LeggtilEpisode.
QString DagensTittel(const Kjoring& k, const QString& tittel, const QString& undertittel) {
    const bool episode = k.valg(Valg::LeggtilEpisode);
    QString t = RensSidetittel(
        episode && !undertittel.isEmpty() ? tittel + QStringLiteral(" - ") + undertittel : tittel);
    if (k.valg(Valg::FjernKanal)) t = UtenKanalnavn(t);
    if (episode) {
        t += Episodetillegg(k.program.adresse);
        const QString ekstra = k.ekstraTittel;
        if (!ekstra.isEmpty()) t += QStringLiteral(", ") + FjernUlovligeTegn(ekstra);
        if (t.contains(QStringLiteral(". episode (Sesong "))) t = LagSesongEpisode(t);
    }
    return t;
}

} // namespace vmt
