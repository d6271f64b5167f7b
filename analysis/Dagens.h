#pragma once
// Today's routes: where the page and programme-document stages found no media
// address, the service's current documents are asked instead, and what they
// give is stored where the stream stage and the download look for it.

namespace vmt {

class Vindu;
struct Kjoring;

// Runs the route of the address's service. Returns false when the run is to
// end here without a file: the reason is logged, the URL field emptied and a
// run from the command line ends with status 1.
bool DagensSteg(Vindu& v, Kjoring& k);

} // namespace vmt
