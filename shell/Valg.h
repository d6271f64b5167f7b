#pragma once
// The eleven options, named everywhere by their settings key.

#include <QString>
#include <array>

namespace vmt {

enum class Valg {
    FjernKanal,
    LeggtilEpisode,
    RekodAAC,
    UndertekstAutoPaa,
    ReplayGain,
    VisNedlastet,
    Debug,
    DebugFiler,
    FfmpegHack1,
    FfmpegHack2,
    RaskHtmlSjekk,
};

inline constexpr int AntallValg = 11;

// Settings key of an option ("UndertekstAutoPå", "ffmpeg-hack-1", ...).
QString valgNokkel(Valg v);
// The option's state when the window is created.
bool valgStandard(Valg v);

} // namespace vmt
