#pragma once
// Today's routes: where the page and programme-document stages found no media
// address, the service's current documents are asked instead, and what they
// give is stored where the stream stage and the download look for it.

#include <QString>

namespace vmt {

struct Kjoring;

// Runs the route of the address's service. Returns false when the run is to
// end here without a file: the reason is logged, the URL field emptied and a
// run from the command line ends with status 1.
bool DagensSteg(Kjoring& k);

// The channel of a live channel's address (tv.vmt.no/direkte/KANAL,
// radio.vmt.no/direkte/KANAL, svtplay.se/kanaler/KANAL); null for any other
// address. A live channel has no programme to save; it is recorded from the
// command line (app/Opptaking.h).
QString DirekteKanal(const QString& adresse);
// The podcast's name in the address of its RSS feed
// (podkast.vmt.no/program/NAVN.rss); null for any other address.
QString PodkastStromNavn(const QString& adresse);
// Says so, empties the URL field and ends a run from the command line with
// status 1, when the address is a live channel's or a podcast's RSS feed,
// neither of which is a programme; false otherwise.
bool AvvisIkkeProgram(Kjoring& k, const QString& adresse);

} // namespace vmt
