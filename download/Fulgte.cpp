#include "download/Fulgte.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <optional>

namespace vmt {

namespace {

// The document in fil: an empty object when there is no file, nothing (and
// the reason) when it cannot be read as a JSON object.
std::optional<QJsonObject> lesDokument(const QString& fil, QString& feil) {
    QFile f(fil);
    if (!f.exists()) return QJsonObject();
    if (!f.open(QIODevice::ReadOnly)) {
        feil = QStringLiteral("Kunne ikke lese ") + fil + QStringLiteral(": ") + f.errorString();
        return std::nullopt;
    }
    QJsonParseError p;
    const QJsonDocument d = QJsonDocument::fromJson(f.readAll(), &p);
    if (p.error != QJsonParseError::NoError || !d.isObject()) {
        feil =
            QStringLiteral("Filen ") + fil + QStringLiteral(" er ikke lesbar (") +
            (p.error != QJsonParseError::NoError ? p.errorString() : QStringLiteral("ikke et JSON-objekt")) +
            QStringLiteral("); den blir stående urørt");
        return std::nullopt;
    }
    return d.object();
}

bool skrivDokument(const QString& fil, const QJsonObject& o, QString& feil) {
    QDir().mkpath(QFileInfo(fil).absolutePath());
    QSaveFile f(fil);
    const QByteArray data = QJsonDocument(o).toJson();
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) {
        feil = QStringLiteral("Kunne ikke skrive ") + fil + QStringLiteral(": ") + f.errorString();
        return false;
    }
    return true;
}

} // namespace

QString Datamappe() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/vmt-strimhent");
}

QString FulgteFil() {
    return Datamappe() + QStringLiteral("/fulgte.json");
}

QString LagretFil() {
    return Datamappe() + QStringLiteral("/lagret.json");
}

QList<FulgtSerie> LesFulgte(const QString& fil, QString* feil) {
    QString f;
    const auto d = lesDokument(fil, f);
    if (feil) *feil = f;
    QList<FulgtSerie> ut;
    if (!d) return ut;
    for (const auto& v : d->value(QStringLiteral("serier")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString adresse = o.value(QStringLiteral("adresse")).toString();
        if (!adresse.isEmpty()) ut << FulgtSerie{adresse, o.value(QStringLiteral("tittel")).toString()};
    }
    return ut;
}

bool Folg(const QString& fil, const FulgtSerie& s, QString* feil) {
    QString f;
    auto d = lesDokument(fil, f);
    if (!d) {
        if (feil) *feil = f;
        return false;
    }
    QJsonArray serier = d->value(QStringLiteral("serier")).toArray();
    bool funnet = false;
    for (qsizetype i = 0; i < serier.size(); ++i) {
        QJsonObject o = serier[i].toObject();
        if (o.value(QStringLiteral("adresse")).toString() != s.adresse) continue;
        o[QStringLiteral("tittel")] = s.tittel;
        serier[i] = o;
        funnet = true;
    }
    if (!funnet)
        serier.append(
            QJsonObject{{QStringLiteral("adresse"), s.adresse}, {QStringLiteral("tittel"), s.tittel}});
    d->insert(QStringLiteral("serier"), serier);
    const bool ok = skrivDokument(fil, *d, f);
    if (feil) *feil = f;
    return ok;
}

bool SluttFolg(const QString& fil, const QString& adresse, QString* feil) {
    QString f;
    auto d = lesDokument(fil, f);
    if (!d) {
        if (feil) *feil = f;
        return false;
    }
    QJsonArray serier = d->value(QStringLiteral("serier")).toArray();
    for (qsizetype i = serier.size() - 1; i >= 0; --i)
        if (serier[i].toObject().value(QStringLiteral("adresse")).toString() == adresse) serier.removeAt(i);
    d->insert(QStringLiteral("serier"), serier);
    const bool ok = skrivDokument(fil, *d, f);
    if (feil) *feil = f;
    return ok;
}

LagredeEpisoder::LagredeEpisoder(const QString& fil) : m_fil(fil) {
    const auto d = lesDokument(fil, m_feil);
    if (!d) return;
    const QJsonObject lagret = d->value(QStringLiteral("lagret")).toObject();
    for (auto it = lagret.begin(); it != lagret.end(); ++it)
        m_filer.insert(it.key(), it.value().toString());
}

void LagredeEpisoder::noter(const QString& id, const QString& fil) {
    if (!id.isEmpty()) m_filer.insert(id, fil);
}

bool LagredeEpisoder::lagre() {
    if (!m_feil.isEmpty()) return false; // an unreadable record is left as it is
    QJsonObject lagret;
    for (auto it = m_filer.begin(); it != m_filer.end(); ++it)
        lagret.insert(it.key(), it.value());
    return skrivDokument(m_fil, QJsonObject{{QStringLiteral("lagret"), lagret}}, m_feil);
}

} // namespace vmt
