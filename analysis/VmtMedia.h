#pragma once
// The broadcaster's media discovery: the podcast stage, the programme-document
// stage and the playback stage of one analysis run.

namespace vmt {

class Vindu;
struct Kjoring;

// Podcast pages: the audio or episode address and cover source 1.
void PodkastSteg(Vindu& v, Kjoring& k);
// Finds the programme identifier, fetches the programme document and takes
// the media address from it; runs cover sources 2 and 3, subtitle sources 1
// and 2 and the page steps of the other services on the way.
void ProgramDokumentSteg(Vindu& v, Kjoring& k);
// Asks the playback service for a manifest address; cover source 4.
void AvspillingSteg(Vindu& v, Kjoring& k);

} // namespace vmt
