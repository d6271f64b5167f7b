/*
 * Keeps the followed series and the record of saved episodes as JSON files. lesDokument and
 * skrivDokument are the shared reading and writing: a missing file reads as an empty object, and
 * an unreadable one gives a reason and no object, so no caller ever writes over it. Folg and
 * SluttFolg go through EndreFulgte, which reads the document, changes only its "serier" array and
 * writes the whole document back. LagredeEpisoder loads lagret.json plus the lines appended beside
 * it; noter records in memory and queues, and lagre appends only the queued entries.
 */
#include "download/Fulgte.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <functional>
#include <optional>

namespace vmt {

namespace {

// The document in fil: an empty object when there is no file, nothing (and
// the reason) when it cannot be read as a JSON object.
std::optional<QJsonObject> lesDokument(const QString& fil, QString& feil) {
    QFile f(fil);
    // A missing file is no error: the first Folg starts from this empty object and creates the
    // file.
    if (!f.exists()) return QJsonObject();
    if (!f.open(QIODevice::ReadOnly)) {
        feil = QStringLiteral("Kunne ikke lese ") + fil + QStringLiteral(": ") + f.errorString();
        return std::nullopt;
    }
    QJsonParseError p;
    const QJsonDocument d = QJsonDocument::fromJson(f.readAll(), &p);
    // A parse error and valid JSON that is not an object (an array, say) are both refused, so the
    // file is kept as it stands.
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
    // The folder is made first so that the first save into a new data folder can open its file; if
    // that fails, the open below fails and gives the reason.
    QDir().mkpath(QFileInfo(fil).absolutePath());
    // QSaveFile writes to a temporary file and replaces the old one only on commit, so a failed or
    // interrupted write leaves the previous document whole.
    QSaveFile f(fil);
    const QByteArray data = QJsonDocument(o).toJson();
    // A short write counts as a failure, and commit is never reached after one.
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
    // A missing file and an unreadable one both give an empty list here; only the unreadable one
    // leaves a reason in feil.
    if (!d) return ut;
    for (const auto& v : d->value(QStringLiteral("serier")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString adresse = o.value(QStringLiteral("adresse")).toString();
        // Entries without an address are dropped; an empty title is kept.
        if (!adresse.isEmpty()) ut << FulgtSerie{adresse, o.value(QStringLiteral("tittel")).toString()};
    }
    return ut;
}

namespace {

// The followed series read, changed by endre and written back; false, with
// the reason in feil, when the file could not be read or written.
bool EndreFulgte(const QString& fil, const std::function<void(QJsonArray&)>& endre, QString* feil) {
    QString f;
    auto d = lesDokument(fil, f);
    if (!d) {
        if (feil) *feil = f;
        return false;
    }
    // d is the whole document, so keys other than "serier" are written back unchanged.
    QJsonArray serier = d->value(QStringLiteral("serier")).toArray();
    endre(serier);
    d->insert(QStringLiteral("serier"), serier);
    const bool ok = skrivDokument(fil, *d, f);
    // On success f is still empty, so a caller's earlier message in *feil is cleared.
    if (feil) *feil = f;
    return ok;
}

} // namespace

bool Folg(const QString& fil, const FulgtSerie& s, QString* feil) {
    return EndreFulgte(
        fil,
        [&s](QJsonArray& serier) {
            bool funnet = false;
            // The loop does not stop at the first match: if the file holds the same address twice,
            // every copy gets the new title, and nothing is appended.
            for (qsizetype i = 0; i < serier.size(); ++i) {
                QJsonObject o = serier[i].toObject();
                if (o.value(QStringLiteral("adresse")).toString() != s.adresse) continue;
                o[QStringLiteral("tittel")] = s.tittel;
                serier[i] = o;
                funnet = true;
            }
            if (!funnet)
                serier.append(QJsonObject{{QStringLiteral("adresse"), s.adresse},
                                          {QStringLiteral("tittel"), s.tittel}});
        },
        feil);
}

bool SluttFolg(const QString& fil, const QString& adresse, QString* feil) {
    return EndreFulgte(
        fil,
        [&adresse](QJsonArray& serier) {
            // Walking backwards keeps removeAt from shifting entries not yet visited, so every
            // copy of the address is removed.
            for (qsizetype i = serier.size() - 1; i >= 0; --i)
                if (serier[i].toObject().value(QStringLiteral("adresse")).toString() == adresse)
                    serier.removeAt(i);
        },
        feil);
}

QString LagredeEpisoder::Tillegg(const QString& fil) {
    const QFileInfo f(fil);
    // completeBaseName drops only the last suffix: "/d/lagret.json" gives "/d/lagret.jsonl",
    // "/d/a.b.json" gives "/d/a.b.jsonl".
    return f.path() + QLatin1Char('/') + f.completeBaseName() + QStringLiteral(".jsonl");
}

LagredeEpisoder::LagredeEpisoder(const QString& fil) : m_fil(fil) {
    const auto d = lesDokument(fil, m_feil);
    // With an unreadable record the appended lines are not read either, and m_feil stays set so
    // that lagre refuses.
    if (!d) return;
    const QJsonObject lagret = d->value(QStringLiteral("lagret")).toObject();
    // A value that is not a string is kept as an empty file name.
    for (auto it = lagret.begin(); it != lagret.end(); ++it)
        m_filer.insert(it.key(), it.value().toString());
    QFile t(Tillegg(fil));
    // No line file yet is the normal case before the first lagre.
    if (!t.open(QIODevice::ReadOnly)) return;
    for (const QByteArray& linje : t.readAll().split('\n')) {
        // A cut-off or empty line does not parse to an object, gives an empty id and is skipped.
        // Later lines overwrite earlier ones and the record's own entries.
        const QJsonObject o = QJsonDocument::fromJson(linje).object();
        const QString id = o.value(QStringLiteral("id")).toString();
        if (!id.isEmpty()) m_filer.insert(id, o.value(QStringLiteral("fil")).toString());
    }
}

void LagredeEpisoder::noter(const QString& id, const QString& fil) {
    // An empty id is never noted, matching har, which never reports one.
    if (id.isEmpty()) return;
    m_filer.insert(id, fil);
    m_nye.append({id, fil});
}

bool LagredeEpisoder::lagre() {
    if (!m_feil.isEmpty()) return false; // an unreadable record is left as it is
    // Nothing queued: success without opening the file.
    if (m_nye.isEmpty()) return true;
    QByteArray linjer;
    for (const auto& [id, fil] : m_nye)
        linjer += QJsonDocument(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("fil"), fil}})
                      .toJson(QJsonDocument::Compact) +
                  '\n';
    const QString navn = Tillegg(m_fil);
    QDir().mkpath(QFileInfo(navn).absolutePath());
    QFile t(navn);
    // ReadWrite rather than WriteOnly so that the last byte can be read for the check below.
    if (!t.open(QIODevice::ReadWrite | QIODevice::Append)) {
        m_feil = QStringLiteral("Kunne ikke skrive ") + navn + QStringLiteral(": ") + t.errorString();
        return false;
    }
    // A line cut off by an earlier stop ends before the new ones begin.
    if (t.size() > 0 && t.seek(t.size() - 1) && t.read(1) != "\n") linjer.prepend('\n');
    if (t.write(linjer) != linjer.size() || !t.flush()) {
        m_feil = QStringLiteral("Kunne ikke skrive ") + navn + QStringLiteral(": ") + t.errorString();
        return false;
    }
    // The queue is cleared only after a whole write; a failed lagre keeps the entries for the next
    // call, and a line written twice does no harm because the last one read wins.
    m_nye.clear();
    return true;
}

} // namespace vmt
