/*
 * Maps language fields to ISO 639-2 tags, picks the default subtitle track and reads the audio
 * renditions a master playlist offers for a chosen stream. FinnLydspor gets the stream's AUDIO
 * group from Lydgruppe and keeps each playlist line that LydgruppeAttributter accepts for that
 * group. It builds a Lydspor from the line's URI, NAME, LANGUAGE and DEFAULT attributes, with the
 * language passed through Iso6392.
 */
#include "analysis/Spor.h"

#include "web/Attributter.h"

#include <algorithm>

namespace vmt {

QString Iso6392(const QString& sprak) {
    // Only the part before the first "-" is compared: "nb-NO" becomes "nb" and then "nor".
    const QString s = sprak.trimmed().toLower().section(QLatin1Char('-'), 0, 0);
    static const QList<QPair<QStringList, QString>> kjente = {
        {{"nb", "no", "nn", "nob", "nno", "nor"}, "nor"},
        {{"sv", "swe"}, "swe"},
        {{"da", "dan"}, "dan"},
        {{"en", "eng"}, "eng"},
        {{"se", "sme"}, "sme"},
        {{"fi", "fin"}, "fin"},
        {{"de", "ger", "deu"}, "ger"},
    };
    for (const auto& [former, tag] : kjente)
        if (former.contains(s)) return tag;
    // A three-letter code that is not in the table, such as "ita", is kept as it is; "it", an
    // empty field or one with other characters gives "und".
    const bool bokstaver = std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'a' && c <= u'z'; });
    return s.size() == 3 && bokstaver ? s : QStringLiteral("und");
}

int StandardUndertekst(const QVector<UndertekstSpor>& spor, ForetrukketTeksting foretrukket) {
    // With Tjenesten this pass is skipped, so the service's own choice is tried first.
    if (foretrukket != ForetrukketTeksting::Tjenesten) {
        const QString type =
            foretrukket == ForetrukketTeksting::Ttv ? QStringLiteral("ttv") : QStringLiteral("nor");
        for (int i = 0; i < spor.size(); ++i)
            if (spor[i].type == type) return i;
    }
    for (int i = 0; i < spor.size(); ++i)
        if (spor[i].tjenestensValg) return i;
    for (int i = 0; i < spor.size(); ++i)
        if (spor[i].type == QLatin1String("ttv")) return i;
    return spor.isEmpty() ? -1 : 0;
}

QString Lydgruppe(const QString& strominf) {
    const QString gruppe = Attributt(strominf, QStringLiteral("AUDIO"));
    return gruppe.isNull() ? QString() : gruppe;
}

QString LydgruppeAttributter(const QString& linje, const QString& gruppe) {
    static const QString tagg = QStringLiteral("#EXT-X-MEDIA:");
    const qsizetype p = linje.indexOf(tagg);
    if (p < 0) return QString();
    QString liste = linje.mid(p + tagg.size());
    // Line ends are cut so that the last attribute's value compares without a trailing CR.
    while (liste.endsWith(QLatin1Char('\r')) || liste.endsWith(QLatin1Char('\n')))
        liste.chop(1);
    if (Attributt(liste, QStringLiteral("TYPE")) != QLatin1String("AUDIO")) return QString();
    const QString egen = Attributt(liste, QStringLiteral("GROUP-ID"));
    if (egen.isNull() || egen != gruppe) return QString();
    return liste;
}

QVector<Lydspor> FinnLydspor(const QStringList& paramListe, const QString& valgtParam) {
    QVector<Lydspor> ut;
    const QString gruppe = Lydgruppe(valgtParam);
    if (gruppe.isNull()) return ut;
    for (const QString& l : paramListe) {
        const QString liste = LydgruppeAttributter(l, gruppe);
        if (liste.isNull()) continue;
        const QString uri = Attributt(liste, QStringLiteral("URI"));
        // A rendition with no URI has no playlist of its own and is not listed.
        if (uri.isEmpty()) continue;
        // Text before the first "#" is the base put in front of a relative URI.
        Lydspor s;
        s.adresse = l.left(l.indexOf(QLatin1Char('#'))) + uri;
        s.navn = Attributt(liste, QStringLiteral("NAME"));
        const QString sprak = Attributt(liste, QStringLiteral("LANGUAGE"));
        if (!sprak.isEmpty()) s.sprak = Iso6392(sprak);
        s.standard = Attributt(liste, QStringLiteral("DEFAULT")) == QLatin1String("YES");
        ut << s;
    }
    // DEFAULT=YES tracks move to the front in their playlist order; if two are marked, only the
    // first keeps the flag after the loop below.
    std::stable_partition(ut.begin(), ut.end(), [](const Lydspor& s) { return s.standard; });
    for (int i = 1; i < ut.size(); ++i)
        ut[i].standard = false; // one default track
    return ut;
}

} // namespace vmt
