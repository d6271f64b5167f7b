#pragma once
// Reading the JSON documents the services serve today: fetched with the page
// fetcher, parsed with Qt's JSON parser, and a missing field reported with
// the document's address so that a change at the service shows in the log.

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>

#include <optional>

namespace vmt {

struct Steg;
class Forhandshenting;

// The media type the broadcaster's web player asks its programme API for;
// without it the API answers a reduced quality ladder.
extern const QByteArray ProgramApiAccept;

struct JsonDokument {
    QString adresse;
    QJsonObject rot;
    bool ok = false; // fetched and read as a JSON object
};

// GET adresse (with the page as referer; a non-empty accept replaces the
// Accept header) and parse the body. A failed request is logged by the
// fetcher; a body that is no JSON object is logged here.
JsonDokument HentJson(const Steg& s, const QString& adresse, const QByteArray& accept = QByteArray());
// Starts the request a later HentJson with the same arguments makes, beside
// whatever runs now (nothing without forhand or while a document source is set).
void HentJsonForut(const Steg& s, Forhandshenting* forhand, const QString& adresse,
                   const QByteArray& accept = QByteArray());

// Tests and the fuzzing build hand the readers their documents without a
// server: while set, HentJson takes the body from this function (an empty
// body counts as a failed request) instead of fetching it. Empty restores
// the fetcher.
using JsonKilde = std::function<QByteArray(const QString& adresse)>;
void settJsonKilde(JsonKilde kilde);

// The value at a dotted path ("playable.assets"); undefined when any part is missing.
QJsonValue JsonFelt(const QJsonObject& rot, const QString& sti);
// The same; a missing value logs "Feil! Fant ikke <sti> i <adresse>".
QJsonValue KrevFelt(const Steg& s, const JsonDokument& d, const QString& sti);

// The JSON object that starts at the first "{" at or after fra: the text up
// to its matching "}", strings and escapes respected. Empty when none closes.
QByteArray JsonObjektTekst(const QByteArray& tekst, qsizetype fra);

// A count of seconds given as a JSON number, whole seconds; 0 for anything
// that is no finite number from 0 to a billion (about 31 years).
qint64 JsonSekunder(const QJsonValue& verdi);

// An ISO 8601 duration ("PT1H2M3.25S", "P1DT2H") in milliseconds; nothing
// when the text is no such duration.
std::optional<qint64> IsoVarighetMs(const QString& tekst);

} // namespace vmt
