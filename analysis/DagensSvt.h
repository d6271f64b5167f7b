#pragma once
// SVT Play as it serves programmes today: the video's identifier and the
// highlights (chapters) from the page's URQL_DATA script (or the identifier
// from the address's id= parameter), then the video API's document with its
// stream and subtitle references. A programme that has expired or is not
// yet broadcast ("smartStart": null, no video references) ends in a message.
// The document's variants (audio-described, sign-interpreted), each with
// its own references, are offered beside the programme; an address's
// accessService= parameter (audioDescription, signInterpretation) takes
// that version instead, and a version the document lacks ends in a message.

#include "analysis/DagensProgram.h"
#include "analysis/Katalog.h"

#include <QByteArray>
#include <QString>

namespace vmt {

struct Steg;

// detailsPageByPath.smartStart.videoSvtId from the URQL_DATA script, whose
// values hold the data as a JSON string (or as an object); else the
// address's id= parameter. Empty when none.
QString SvtVideoId(const QString& adresse, const QByteArray& side);

// For SVT Play, SVT Flow and Öppet arkiv addresses. gjelder stays false for
// a page with neither a video identifier nor today's URQL_DATA script that
// is no Öppet arkiv or SVT Flow page.
DagensProgram DagensSvt(const Steg& s, const QString& adresse, const QByteArray& side);

// A live channel's document (the video API's ch-KANAL): its master playlist
// as a programme's is found, and the channel's name (programTitle; empty when
// it gives none). Empty when there is none, with the reason in melding where
// the log has none yet.
QString SvtKanalMaster(const Steg& s, const QString& kanal, QString& navn, QString& melding);

// An SVT Play series page, svtplay.se/NAVN, or one of its season views,
// svtplay.se/NAVN?tab=SESONG (the intake's "?type=embed" may follow). Fills
// navn, sesong and base; false for any other address (a programme, a
// channel, a section of the site).
bool TolkSvtSerieAdresse(const QString& adresse, KatalogAdresse& a);

// The series page's seasons as a catalogue: the URQL_DATA script's
// detailsPageByPath.associatedContent entries and modules[].selection of
// selectionType "season" (without a kind: a selection of episodes; only the
// one a season view names), each item an episode with its page's address,
// video id, title, season and number ("Säsong 1 — Avsnitt 2"); the series'
// title is the page's heading. ok stays false for a page without seasons,
// which is then analysed as one programme; seasons without one episode that
// can be read are a failure named in feil.
Katalog LesSvtKatalog(const Steg& s, const KatalogAdresse& a);
// The same from the page's text, fetched already.
Katalog SvtKatalogFraSide(const Steg& s, const KatalogAdresse& a, const QByteArray& side);

} // namespace vmt
