#pragma once
// Podcast episodes: the manifest step and the MP3 download, run inside the
// analysis when the media address names an MP3 file.

#include <QByteArray>

namespace vmt {

class Vindu;
struct Kjoring;

// Turns a programme API address of a podcast episode (MediaLenke) into the
// address of its MP3 file.
void PodkastManifest(Vindu& v, Kjoring& k);
// Downloads MediaLenke as the final MP3 file, with cover and tags, and logs
// the result message. Leaves UtFilnavn naming the final file, so that the
// podcast close can tell a command-line run's outcome.
void PodkastNedlasting(Vindu& v, Kjoring& k);

// The podcast manifest address for an episode's programme API address: the
// ProgramApi endpoint + "/playback/manifest/podcast/" + the episode id.
QByteArray PodkastManifestAdresse(const QByteArray& mediaLenke);

} // namespace vmt
