#pragma once
// The working title of a run, taken from the page's title element, and the
// two rewrites of the page text that go with it (the fast cut and the repair
// of escaped slashes).

#include <QString>

namespace vmt {

struct Kjoring;

// Sets Tittel and TittelUtenKanal from SideTekst, cuts SideTekst when
// RaskHtmlSjekk is on and turns every "\u002F" in it into "/".
void TittelSteg(Kjoring& k);

// "N. episode (Sesong M)" becomes "SmmEnn".
QString LagSesongEpisode(const QString& tittel);

// The clean-up of a page title: entities and escapes repaired, characters
// that file names cannot hold replaced, blanks collapsed.
QString RensSidetittel(const QString& tittel);

// A title from a programme document, under the same rules as the page
// title: cleaned, channel names removed with FjernKanal, and with
// LeggtilEpisode the episode part (undertittel), season and episode from the
// address and the second command-line argument added.
QString DagensTittel(const Kjoring& k, const QString& tittel, const QString& undertittel);

// True when the text reads as a day.month.year date.
bool ErDato(const QString& tekst);

} // namespace vmt
