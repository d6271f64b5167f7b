#pragma once
// The options, named everywhere by their settings key: the eleven of the
// settings tab's two groups, then "Overskriv filer som finnes".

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
    // A final file of the same name is replaced; off, the new file is saved
    // beside it ("Tittel (2).mkv"). Written to the file once turned on.
    OverskrivFiler,
};

inline constexpr int AntallValg = 12;

// The default subtitle track among several: the service's choice, the one
// for the hard of hearing ("ttv") or the one for foreign speech ("nor").
enum class ForetrukketTeksting { Tjenesten, Ttv, Nor };

// The track settings beside the eleven options, kept in the same section.
struct Sporvalg {
    ForetrukketTeksting teksting = ForetrukketTeksting::Tjenesten;
    // Every audio rendition of the chosen group, each its own track.
    bool alleLydspor = false;
    bool operator==(const Sporvalg&) const = default;
};
inline const QString NokkelAlleLydspor = QStringLiteral("AlleLydspor");
inline const QString NokkelForetrukketTeksting = QStringLiteral("ForetrukketTeksting");
// "Rask nedlasting": the stream, its audio and subtitles made into the final
// file by one ffmpeg pass instead of download, remux and clean-up.
inline const QString NokkelRaskNedlasting = QStringLiteral("RaskNedlasting");
// "Samtidige nedlastinger": the segment transfers of "Rask nedlasting" at once, 1 to 16.
inline const QString NokkelSamtidigeNedlastinger = QStringLiteral("SamtidigeNedlastinger");
inline const QString NokkelMaksBandbredde = QStringLiteral("MaksBandbredde");
// "Omslag i videofiler": the cover attached to MKV files as cover.jpg or cover.png.
inline const QString NokkelOmslagIVideo = QStringLiteral("OmslagIVideofiler");
// "Se etter nye episoder ved oppstart": the followed series read when the window opens.
inline const QString NokkelNyeEpisoderVedOppstart = QStringLiteral("NyeEpisoderVedOppstart");
// "tjenesten", "ttv", "nor"; an unknown text reads as the service's choice.
QString TekstingTekst(ForetrukketTeksting t);
ForetrukketTeksting TekstingFra(const QString& tekst);

// Settings key of an option ("UndertekstAutoPå", "ffmpeg-hack-1", ...).
QString valgNokkel(Valg v);
// The option's state when the window is created.
bool valgStandard(Valg v);

} // namespace vmt
