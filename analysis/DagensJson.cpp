/*
 * Fetches and reads the services' JSON documents. HentJson takes the body from a replaceable
 * source function when one is set, otherwise from the page fetcher, and marks the result ok only
 * for a JSON object. JsonFelt and KrevFelt walk dotted paths. JsonObjektTekst cuts an object out
 * of page text by matching braces. JsonSekunder and IsoVarighetMs turn lengths into bounded
 * numbers. The source function is one static shared by every call until settJsonKilde replaces it.
 */
#include "analysis/DagensJson.h"

#include "web/HentSide.h"

#include "web/Steg.h"
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

namespace vmt {

const QByteArray ProgramApiAccept =
    "application/vnd.vmt.psapi+json; version=9; player=tv-player; device=player-core";

namespace {
JsonKilde& kilde() {
    static JsonKilde k;
    return k;
}
} // namespace

void settJsonKilde(JsonKilde k) {
    kilde() = std::move(k);
}

void HentJsonForut(const Steg& s, Forhandshenting* forhand, const QString& adresse,
                   const QByteArray& accept) {
    // No prefetch while a source function is set, since HentJson would then not use the fetcher.
    if (forhand && !kilde()) forhand->hent(adresse, s.adresse, false, accept);
}

JsonDokument HentJson(const Steg& s, const QString& adresse, const QByteArray& accept) {
    JsonDokument d;
    d.adresse = adresse;
    if (s.debug) s.logg(QStringLiteral("Debug: Henter ") + adresse);
    const QByteArray kropp =
        kilde() ? kilde()(adresse)
                : HentSide(s.rapport, adresse, s.adresse, false, QString(), Mottak::Tekst, accept);
    // An empty body leaves ok false without a message of its own; the fetcher has logged the
    // failed request.
    if (kropp.isEmpty()) return d;
    QJsonParseError feil;
    const QJsonDocument dok = QJsonDocument::fromJson(kropp, &feil);
    if (!dok.isObject()) {
        s.logg(QStringLiteral("Feil! Kunne ikke lese JSON fra %1 (%2)").arg(adresse, feil.errorString()));
        return d;
    }
    d.rot = dok.object();
    d.ok = true;
    return d;
}

QJsonValue JsonFelt(const QJsonObject& rot, const QString& sti) {
    QJsonValue verdi = rot;
    for (const QString& ledd : sti.split(QLatin1Char('.'))) {
        // A path that runs through a non-object gives undefined. For example, "a.b" gives
        // undefined when "a" is a string.
        if (!verdi.isObject()) return QJsonValue(QJsonValue::Undefined);
        verdi = verdi.toObject().value(ledd);
    }
    // An explicit null counts as missing, so callers test isUndefined alone.
    return verdi.isNull() ? QJsonValue(QJsonValue::Undefined) : verdi;
}

QJsonValue KrevFelt(const Steg& s, const JsonDokument& d, const QString& sti) {
    QJsonValue verdi = JsonFelt(d.rot, sti);
    if (verdi.isUndefined()) s.logg(QStringLiteral("Feil! Fant ikke %1 i %2").arg(sti, d.adresse), true);
    return verdi;
}

QByteArray JsonObjektTekst(const QByteArray& tekst, qsizetype fra) {
    const qsizetype start = tekst.indexOf('{', fra);
    if (start < 0) return {};
    int dybde = 0;
    bool iStreng = false;
    // Braces inside strings do not count, and a backslash skips the next character. For example,
    // {"a":"}"} comes back whole, because depth returns to 0 only at the last brace.
    for (qsizetype i = start; i < tekst.size(); ++i) {
        const char c = tekst[i];
        if (iStreng) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                iStreng = false;
        } else if (c == '"') {
            iStreng = true;
        } else if (c == '{') {
            ++dybde;
        } else if (c == '}' && --dybde == 0) {
            return tekst.mid(start, i - start + 1);
        }
    }
    return {};
}

qint64 JsonSekunder(const QJsonValue& verdi) {
    // Anything that is not a number reads as -1 and is rejected; a fraction is dropped, so 12.9
    // gives 12.
    const double s = verdi.toDouble(-1);
    // The comparison is false for NaN too.
    return s >= 0 && s <= 1e9 ? qint64(s) : 0;
}

std::optional<qint64> IsoVarighetMs(const QString& tekst) {
    static const QRegularExpression iso(
        QStringLiteral("^P(?:(\\d+)D)?(?:T(?:(\\d+)H)?(?:(\\d+)M)?(?:(\\d+(?:[.,]\\d+)?)S)?)?$"));
    const QRegularExpressionMatch m = iso.match(tekst.trimmed());
    // The pattern alone also accepts "P" and "PT", whose fields are all optional; the length test
    // rejects them.
    if (!m.hasMatch() || tekst.trimmed().size() < 3) return std::nullopt;
    // Fields of ten digits or more are no programme's length, and would
    // overflow the sum below.
    for (int i = 1; i <= 4; ++i)
        if (m.captured(i).section(QLatin1Char('.'), 0, 0).section(QLatin1Char(','), 0, 0).size() > 9)
            return std::nullopt;
    const qint64 dager = m.captured(1).toLongLong();
    const qint64 timer = m.captured(2).toLongLong();
    const qint64 minutter = m.captured(3).toLongLong();
    const double sekunder = QString(m.captured(4)).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    // Example: "PT1H2M3.25S" gives (1*60+2)*60000 + 3250 = 3723250 ms. A comma works as the
    // decimal mark as well as a point.
    return ((dager * 24 + timer) * 60 + minutter) * 60000 + qRound64(sekunder * 1000.0);
}

} // namespace vmt
