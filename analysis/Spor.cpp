#include "analysis/Spor.h"

#include "web/Kutt.h"

#include <algorithm>

namespace vmt {

namespace {

// The value of NAME="..." or NAME=VALUE in an attribute list.
QString Attributt(const QString& linje, const QString& navn) {
    const QString merke = QLatin1Char(',') + navn + QLatin1Char('=');
    qsizetype p = linje.indexOf(merke);
    if (p < 0) p = linje.indexOf(QLatin1Char(':') + navn + QLatin1Char('='));
    if (p < 0) return {};
    p += merke.size();
    if (p < linje.size() && linje[p] == QLatin1Char('"')) {
        const qsizetype slutt = linje.indexOf(QLatin1Char('"'), p + 1);
        return slutt < 0 ? QString() : linje.mid(p + 1, slutt - p - 1);
    }
    qsizetype slutt = linje.indexOf(QLatin1Char(','), p);
    if (slutt < 0) slutt = linje.size();
    return linje.mid(p, slutt - p).trimmed();
}

} // namespace

QString Iso6392(const QString& sprak) {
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
    const bool bokstaver = std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'a' && c <= u'z'; });
    return s.size() == 3 && bokstaver ? s : QStringLiteral("und");
}

int StandardUndertekst(const QVector<UndertekstSpor>& spor, ForetrukketTeksting foretrukket) {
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

QVector<Lydspor> FinnLydspor(const QStringList& paramListe, const QString& valgtParam) {
    QVector<Lydspor> ut;
    if (!valgtParam.contains(QLatin1String(",AUDIO=\""))) return ut;
    const QString gruppe = kutt::Mellom(valgtParam, u"AUDIO=\"", u"\"");
    const QString merke = QStringLiteral("#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"") + gruppe + QLatin1Char('"');
    for (const QString& l : paramListe) {
        if (!l.contains(merke)) continue;
        const QString uri = Attributt(l, QStringLiteral("URI"));
        if (uri.isEmpty()) continue;
        // Text before the first "#" is the base put in front of a relative URI.
        Lydspor s;
        s.adresse = l.left(l.indexOf(QLatin1Char('#'))) + uri;
        s.navn = Attributt(l, QStringLiteral("NAME"));
        const QString sprak = Attributt(l, QStringLiteral("LANGUAGE"));
        if (!sprak.isEmpty()) s.sprak = Iso6392(sprak);
        s.standard = Attributt(l, QStringLiteral("DEFAULT")) == QLatin1String("YES");
        ut << s;
    }
    std::stable_partition(ut.begin(), ut.end(), [](const Lydspor& s) { return s.standard; });
    for (int i = 1; i < ut.size(); ++i)
        ut[i].standard = false; // one default track
    return ut;
}

} // namespace vmt
