#pragma once
// The broadcaster's media discovery: the podcast stage, the programme-document
// stage and the playback stage of one analysis run.

#include <QByteArray>

namespace vmt {

struct Kjoring;

// Podcast pages: the audio or episode address and cover source 1.
void PodkastSteg(Kjoring& k);
// Finds the programme identifier, fetches the programme document and takes
// the media address from it; runs cover sources 2 and 3, subtitle sources 1
// and 2 and the page steps of the other services on the way.
void ProgramDokumentSteg(Kjoring& k);
// Asks the playback service for a manifest address; cover source 4.
void AvspillingSteg(Kjoring& k);

// Turns a programme API address of a podcast episode (MediaLenke) into the
// address of its MP3 file.
void PodkastManifest(Kjoring& k);
// The podcast manifest address for an episode's programme API address: the
// ProgramApi endpoint + "/playback/manifest/podcast/" + the episode id.
QByteArray PodkastManifestAdresse(const QByteArray& mediaLenke);

} // namespace vmt
