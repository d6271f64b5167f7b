/*
 * Maps each option and each preferred-subtitle choice to and from the texts kept in the settings
 * file, and gives each option's default state. Every mapping is a switch over its enum.
 */
#include "settings/Valg.h"

namespace vmt {

QString valgNokkel(Valg v) {
    switch (v) {
    case Valg::FjernKanal:
        return QStringLiteral("FjernKanal");
    case Valg::LeggtilEpisode:
        return QStringLiteral("LeggtilEpisode");
    case Valg::RekodAAC:
        return QStringLiteral("RekodAAC");
    case Valg::UndertekstAutoPaa:
        return QStringLiteral("UndertekstAutoPå");
    case Valg::ReplayGain:
        return QStringLiteral("ReplayGain");
    case Valg::VisNedlastet:
        return QStringLiteral("VisNedlastet");
    case Valg::Debug:
        return QStringLiteral("Debug");
    case Valg::DebugFiler:
        return QStringLiteral("DebugFiler");
    case Valg::FfmpegHack1:
        return QStringLiteral("ffmpeg-hack-1");
    case Valg::FfmpegHack2:
        return QStringLiteral("ffmpeg-hack-2");
    case Valg::RaskHtmlSjekk:
        return QStringLiteral("RaskHtmlSjekk");
    case Valg::OverskrivFiler:
        return QStringLiteral("OverskrivFiler");
    }
    // A value outside the named enumerators falls through the switch and gets an empty key.
    return {};
}

// Four options start on: UndertekstAutoPaa, ReplayGain, FfmpegHack2 and RaskHtmlSjekk. Every other
// one, OverskrivFiler included, starts off.
bool valgStandard(Valg v) {
    switch (v) {
    case Valg::UndertekstAutoPaa:
    case Valg::ReplayGain:
    case Valg::FfmpegHack2:
    case Valg::RaskHtmlSjekk:
        return true;
    default:
        return false;
    }
}

QString TekstingTekst(ForetrukketTeksting t) {
    switch (t) {
    case ForetrukketTeksting::Ttv:
        return QStringLiteral("ttv");
    case ForetrukketTeksting::Nor:
        return QStringLiteral("nor");
    case ForetrukketTeksting::Tjenesten:
        // Tjenesten breaks out so that it and any value outside the enum share the one fallback
        // text. TekstingFra reads "tjenesten" back as Tjenesten through its own fallback.
        break;
    }
    return QStringLiteral("tjenesten");
}

ForetrukketTeksting TekstingFra(const QString& tekst) {
    // Matching is exact and case-sensitive, so "TTV" or " ttv" reads as Tjenesten.
    if (tekst == QLatin1String("ttv")) return ForetrukketTeksting::Ttv;
    if (tekst == QLatin1String("nor")) return ForetrukketTeksting::Nor;
    return ForetrukketTeksting::Tjenesten;
}

} // namespace vmt
