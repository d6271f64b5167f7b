#pragma once
// The tracks a programme offers beside its video: the subtitle tracks of
// today's manifests and the audio renditions of a master playlist's group.

#include "analysis/Program.h"
#include "settings/Valg.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace vmt {

// A language field ("nb", "no", "sv", "eng") as an ISO 639-2 tag; Norwegian
// forms become "nor", an unknown two-letter code "und".
QString Iso6392(const QString& sprak);

// The subtitle track to play by default: the preferred kind where one is
// offered, else the service's choice, else a "ttv" track, else the first; -1 when none.
int StandardUndertekst(const QVector<UndertekstSpor>& spor, ForetrukketTeksting foretrukket);

// The AUDIO group a stream's attribute list names (the text after
// "#EXT-X-STREAM-INF:", or a stream choice's parameters); empty when none.
QString Lydgruppe(const QString& strominf);
// The attribute list of a master playlist line when it is an #EXT-X-MEDIA
// tag of TYPE=AUDIO in the given group, its attributes in any order; a base
// address in front of the tag and a CR at the end are left out. Null for
// any other line.
QString LydgruppeAttributter(const QString& linje, const QString& gruppe);

// One audio rendition of an #EXT-X-MEDIA:TYPE=AUDIO line.
struct Lydspor {
    QString adresse;
    QString navn;
    QString sprak; // ISO 639-2, empty when the line names none
    bool standard = false;
};

// Every rendition of the chosen stream's audio group, the DEFAULT=YES one
// first; empty when the stream names no group.
QVector<Lydspor> FinnLydspor(const QStringList& paramListe, const QString& valgtParam);

} // namespace vmt
