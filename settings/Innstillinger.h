#pragma once
// The settings file: the four paths, the options and the window's
// position and size, kept between runs in a Windows profile (INI) file.

#include "settings/Valg.h"

#include <QString>

#include <array>

namespace vmt {

struct Oppsett {
    QString ffmpeg, mkvpropedit, ut, temp;
    std::array<bool, AntallValg> valg{}; // indexed by int(Valg)
    Sporvalg spor;                       // in [Valg] beside the options
    bool raskNedlasting = false;         // in [Valg], written once turned on
    int samtidigeNedlastinger = 6;       // in [Valg], 1..16, written once changed
    // "Maks båndbredde (Mbit/s)": what the segment fetcher and the podcast
    // download may take of the line; 0 = no limit. In [Valg], written once changed.
    int maksBandbredde = 0;
    // The final file's naming rule ("Filnavn" in [Valg], written once set):
    // empty keeps the title as the name, "Mediebibliotek" is the media servers'
    // layout, anything else a rule of fields (download/Bibliotek.h).
    QString filnavn;
    bool omslagIVideo = false;           // in [Valg], written once turned on
    bool nyeEpisoderVedOppstart = false; // in [Valg], written once turned on
    int x = 0, y = 0, b = 0, h = 0;      // window left, top, outer width, outer height

    // The settings start at their defaults.
    Oppsett();
    bool pa(Valg v) const { return valg[size_t(v)]; }
    void sett(Valg v, bool p) { valg[size_t(v)] = p; }
    bool operator==(const Oppsett&) const = default;
};

// The program's own temporary folder: "vmt-strimhent" in the system's
// temporary folder ($TMPDIR), native separators, no trailing separator;
// made with mode 0700 and checked as the user's own (EgenTempmappe: another
// folder beside it where that name does not pass, avvist saying why).
QString StandardTempmappe(QString* avvist = nullptr);
// The temporary folder a settings file names, as used: the system's
// temporary folder itself (the default of older versions) becomes the
// program's own, and the program's own default is checked again
// (StandardTempmappe); any other folder the user chose stays as chosen.
QString BruktTempmappe(const QString& lest);

// The settings file: $XDG_CONFIG_HOME/VMT-strimhent.ini (default ~/.config), UTF-8.
QString innstillingsfil();
// The old file beside the executable: its path with the extension replaced by
// ".ini" (appended when it has none).
QString gammelInnstillingsfil(const QString& programSti);
// Reads gammelFil when it exists, else nyFil; every missing key (or unreadable
// value) keeps the value of standard.
Oppsett LesOppsett(const QString& gammelFil, const QString& nyFil, const Oppsett& standard);
// Writes every key in the save order: keys already in the file are updated in
// place, other lines (comments, unknown keys, unknown sections) are kept; a new
// file gets the sections in the order first written. Returns false when the
// file cannot be written. Creates the folder when missing.
bool LagreOppsett(const QString& fil, const Oppsett& o);

// "Maks båndbredde": the largest limit, in Mbit/s.
inline constexpr int MaksBandbreddeGrense = 10000;
// The limit in bytes per second; 0 = none.
inline qint64 BytePerSek(int mbit) {
    return mbit > 0 ? qint64(mbit) * 125000 : 0;
}

} // namespace vmt
