/*
 * Keeps the download list's rows in order, each with a unique id from a counter that only grows,
 * and tells one callback about every change. The callback gets the row's index, or -1 when rows
 * came or went. Setters look the row up by id and return silently on an unknown id or an unchanged
 * value, so the callback hears only of real changes. les puts a JSON history file's finished rows
 * in front of the current rows and gives them fresh ids. lagre writes only the newest finished
 * rows through QSaveFile, and a history that fails to parse is renamed aside instead of being
 * overwritten.
 */
#include "app/Nedlastingsliste.h"

#include "platform/Navnbytte.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace vmt {

namespace {

// Pairs each state with its shown text and its key in the history file. Both lookups walk
// Tilstander, so a state absent from it gets an empty text and an empty key.
struct Navn {
    Radtilstand t;
    const char* tekst;  // shown
    const char* nokkel; // in the history file
};
const Navn Tilstander[] = {
    {Radtilstand::Venter, "venter", "venter"},
    {Radtilstand::Analyserer, "analyserer", "analyserer"},
    {Radtilstand::LasterNed, "laster ned", "lasterNed"},
    {Radtilstand::Ferdig, "ferdig", "ferdig"},
    {Radtilstand::Feilet, "feilet", "feilet"},
    {Radtilstand::Avbrutt, "avbrutt", "avbrutt"},
};

} // namespace

// Linear search over the table; a state not in it gives an empty string.
QString TilstandTekst(Radtilstand t) {
    for (const Navn& n : Tilstander)
        if (n.t == t) return QString::fromUtf8(n.tekst);
    return {};
}

bool ErAvsluttet(Radtilstand t) {
    return t == Radtilstand::Ferdig || t == Radtilstand::Feilet || t == Radtilstand::Avbrutt;
}

int Nedlastingsliste::leggTil(const QString& adresse) {
    Nedlastingsrad r;
    // The counter never goes down, so a removed row's id is not handed out again by this list.
    r.id = m_nesteId++;
    r.adresse = adresse;
    r.tid = QDateTime::currentDateTime();
    m_rader << r;
    if (vedEndring) vedEndring(-1);
    return r.id;
}

bool Nedlastingsliste::fjern(int id) {
    const int i = indeks(id);
    // An unknown id leaves both the rows and the listener untouched.
    if (i < 0) return false;
    m_rader.removeAt(i);
    if (vedEndring) vedEndring(-1);
    return true;
}

// Ids stay fixed, but a row's index shifts when an earlier row is removed, so callers look it up
// anew each time.
int Nedlastingsliste::indeks(int id) const {
    for (int i = 0; i < m_rader.size(); ++i)
        if (m_rader[i].id == id) return i;
    return -1;
}

void Nedlastingsliste::settRader(const QVector<Nedlastingsrad>& rader) {
    // The counter is raised past the largest incoming id, so a later leggTil cannot repeat one of
    // these ids. For example, m_nesteId 3 with rows 1 and 7 becomes 8.
    m_rader = rader;
    for (const Nedlastingsrad& r : m_rader)
        m_nesteId = std::max(m_nesteId, r.id + 1);
    if (vedEndring) vedEndring(-1);
}

const Nedlastingsrad* Nedlastingsliste::rad(int id) const {
    const int i = indeks(id);
    // The pointer points into m_rader and holds only until the rows are next added, removed or
    // replaced.
    return i < 0 ? nullptr : &m_rader[i];
}

Nedlastingsrad* Nedlastingsliste::finn(int id) {
    const int i = indeks(id);
    return i < 0 ? nullptr : &m_rader[i];
}

void Nedlastingsliste::endret(int id) {
    // An id that is not present gives -1, which listeners read as rows that came or went.
    if (vedEndring) vedEndring(indeks(id));
}

void Nedlastingsliste::settTilstand(int id, Radtilstand t) {
    Nedlastingsrad* r = finn(id);
    if (!r || r->tilstand == t) return;
    r->tilstand = t;
    // Progress is shown only while downloading or when finished. Waiting, analysing, failed and
    // aborted rows get -1, and a finished row gets 100.
    if (t != Radtilstand::LasterNed && t != Radtilstand::Ferdig) r->prosent = -1;
    if (t == Radtilstand::Ferdig) r->prosent = 100;
    endret(id);
}

void Nedlastingsliste::settTittel(int id, const QString& tittel) {
    Nedlastingsrad* r = finn(id);
    // An empty title never replaces a known one.
    if (!r || tittel.isEmpty() || r->tittel == tittel) return;
    r->tittel = tittel;
    endret(id);
}

void Nedlastingsliste::settProsent(int id, int prosent) {
    Nedlastingsrad* r = finn(id);
    if (!r || r->prosent == prosent) return;
    r->prosent = prosent;
    endret(id);
}

void Nedlastingsliste::settBegrenset(int id, int mbit) {
    Nedlastingsrad* r = finn(id);
    if (!r || r->begrensetMbit == mbit) return;
    r->begrensetMbit = mbit;
    endret(id);
}

void Nedlastingsliste::settFil(int id, const QString& fil) {
    Nedlastingsrad* r = finn(id);
    if (!r || r->fil == fil) return;
    r->fil = fil;
    endret(id);
}

QString Nedlastingsliste::historikkfil() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("vmt-strimhent/nedlastinger.json"));
}

bool Nedlastingsliste::les(const QString& fil, QString* lagtTilSide) {
    QFile f(fil);
    // A missing file means there is no history yet; that is success, not an error.
    if (!f.exists()) return true;
    if (!f.open(QIODevice::ReadOnly)) return false;
    QJsonParseError feil;
    // At most 4 MiB is read. A larger file is cut off, fails to parse and is set aside like any
    // other broken history.
    const QJsonDocument d = QJsonDocument::fromJson(f.read(qint64(4) * 1024 * 1024), &feil);
    f.close();
    if (feil.error != QJsonParseError::NoError || !d.isObject()) {
        // Kept whole beside the new history, never replaced by it.
        for (int n = 1; n < 100; ++n) {
            const QString til = fil + QStringLiteral(".bad") + (n > 1 ? QString::number(n) : QString());
            const Navnbytte b = ByttNavnUtenErstatning(fil, til);
            if (b == Navnbytte::Opptatt) continue;
            if (b == Navnbytte::Gjort && lagtTilSide) *lagtTilSide = til;
            break;
        }
        return false;
    }
    QVector<Nedlastingsrad> lest;
    // A missing or non-array "rader" gives an empty array, so such an object reads as an empty
    // history.
    for (const QJsonValue v : d.object().value(QStringLiteral("rader")).toArray()) {
        const QJsonObject o = v.toObject();
        Nedlastingsrad r;
        r.adresse = o.value(QStringLiteral("adresse")).toString();
        // Rows without an address are skipped.
        if (r.adresse.isEmpty()) continue;
        r.tittel = o.value(QStringLiteral("tittel")).toString();
        r.fil = o.value(QStringLiteral("fil")).toString();
        // A missing or unreadable time gives an invalid QDateTime, not a failure.
        r.tid = QDateTime::fromString(o.value(QStringLiteral("tid")).toString(), Qt::ISODate);
        const QString nokkel = o.value(QStringLiteral("tilstand")).toString();
        bool kjent = false;
        for (const Navn& n : Tilstander)
            if (nokkel == QLatin1String(n.nokkel)) {
                r.tilstand = n.t;
                kjent = true;
            }
        // Only what ended belongs in the history.
        if (!kjent || !ErAvsluttet(r.tilstand)) continue;
        // The percentage is not stored in the file; it is derived from the state, as settTilstand
        // sets it.
        r.prosent = r.tilstand == Radtilstand::Ferdig ? 100 : -1;
        // Ids are not stored either: each row read gets the next one from the counter.
        r.id = m_nesteId++;
        lest << r;
        // At most MaksHistorikk rows are taken, in file order.
        if (lest.size() >= MaksHistorikk) break;
    }
    // The file's rows go in front of the rows the list already holds.
    m_rader = lest + m_rader;
    if (vedEndring) vedEndring(-1);
    return true;
}

bool Nedlastingsliste::lagre(const QString& fil) const {
    QJsonArray rader;
    QVector<Nedlastingsrad> avsluttet;
    for (const Nedlastingsrad& r : m_rader)
        if (ErAvsluttet(r.tilstand)) avsluttet << r;
    // Only the last MaksHistorikk finished rows in list order are written. For example, 250
    // finished rows give fra = 50, so rows 50 to 249 are written.
    const qsizetype fra = std::max<qsizetype>(0, avsluttet.size() - MaksHistorikk);
    for (qsizetype i = fra; i < avsluttet.size(); ++i) {
        const Nedlastingsrad& r = avsluttet[i];
        QString nokkel;
        for (const Navn& n : Tilstander)
            if (n.t == r.tilstand) nokkel = QString::fromLatin1(n.nokkel);
        // id, prosent and begrensetMbit are not written; les derives the first two.
        rader.append(QJsonObject{{QStringLiteral("adresse"), r.adresse},
                                 {QStringLiteral("tittel"), r.tittel},
                                 {QStringLiteral("tilstand"), nokkel},
                                 {QStringLiteral("fil"), r.fil},
                                 {QStringLiteral("tid"), r.tid.toString(Qt::ISODate)}});
    }
    // A folder that cannot be made shows up as a failed open below.
    QDir().mkpath(QFileInfo(fil).absolutePath());
    // QSaveFile writes to a separate file and replaces fil only on commit, so a failed write
    // leaves the old history whole.
    QSaveFile f(fil);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(QJsonDocument(QJsonObject{{QStringLiteral("rader"), rader}}).toJson());
    // commit returns false when a write or the final replacement failed.
    return f.commit();
}

} // namespace vmt
