#pragma once
// The analysis of one programme page: the page fetch and the stages, in their
// fixed order. What it finds is left in the run's values (Kjoring): the
// programme, the title on show, whether the address was given up, and the
// exit status a command-line run is to end with.

#include "analysis/Strommer.h"

namespace vmt {

struct Kjoring;

// The page at k.program.adresse analysed. Ferdig: nothing to download (the
// log says why); Strommer: the programme's streams with the pre-selection;
// Podkast: k.MediaLenke is an episode's MP3 file for the podcast download.
StromUtfall Analyser(Kjoring& k);

} // namespace vmt
