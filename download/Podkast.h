#pragma once
// Podcast episodes: the MP3 download, run when the analysis found that the
// media address names an MP3 file.

#include <QString>

namespace vmt {

struct Jobb;

// Downloads the episode at adresse as the final MP3 file named navn, with
// cover and tags, and logs the result message. Leaves UtFilnavn naming the
// final file when it was made, empty otherwise.
void PodkastNedlasting(Jobb& j, const QString& adresse, const QString& navn);

} // namespace vmt
