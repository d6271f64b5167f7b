#pragma once
// The command lines of ffmpeg and mkvpropedit, piece by piece. Every ffmpeg
// call carries "-hide_banner -nostats" before its first input and "-y" before
// its output.

#include "platform/Prosess.h"

#include <QString>
#include <QVector>

namespace vmt {

// What keeps ffmpeg to the web addresses it is given: only the protocols they
// need (plain http only for a programme that came over http; no local files,
// no other schemes, also not for the segments a playlist names), the
// certificate of an https address checked against the trusted roots, and a
// lost connection taken up again; a read that hangs for 30 s fails.
struct Nettvern {
    bool pa = false;   // the inputs are web addresses
    bool http = false; // plain http allowed
    QString caFil;     // the trusted roots for https; empty = ffmpeg's own
    // The gate every connection goes through ("http://vmt:SECRET@127.0.0.1:PORT",
    // given to ffmpeg as http_proxy in its environment), for a programme
    // that came over https; empty = none.
    QString proxy;
    // The reading options for one web input.
    Biter valgFor(const QString& adresse) const;
};

// Texts of ffmpeg's output that say a part of a playlist was lost: the step
// that shows one has failed, even when ffmpeg went on without it.
QStringList Hullmerker();

// Stream or audio-rendition download from an HLS playlist address.
Kommando NedlastKommando(const QString& ffmpeg, const QString& lenke, bool hack1, bool hack2,
                         const QString& utfil, const Nettvern& vern = {});
Kommando LydNedlastKommando(const QString& ffmpeg, const QString& lenke, const QString& utfil,
                            const Nettvern& vern = {});

// WebVTT to SRT.
Kommando SrtKommando(const QString& ffmpeg, const QString& vtt, const QString& srt);

// One of several audio or subtitle tracks of a finished MKV.
struct RemuxSpor {
    QString fil;
    QString sprak; // ISO 639-2, empty when unknown
    QString navn;  // track name, empty when none
    bool standard = false;
    bool tvungen = false; // a default subtitle track marked forced whatever UndertekstAutoPaa says
};

struct VideoRemux {
    QString ffmpeg;
    QString nedlastet;
    QString lyd; // separately downloaded audio, empty when none
    QString srt; // empty when none

    // The subtitle track's language tag.
    QString sprak = QStringLiteral("nor");
    bool rekodAAC = false;
    bool undertekstAuto = false;
    QString utfil;

    // Several tracks: every audio rendition (first the default) and every
    // subtitle track in its own input, mapped by hand, each with language,
    // name and its own default flag. With neither list in use the command
    // has the one-track form above.
    QVector<RemuxSpor> lydspor;
    QVector<RemuxSpor> tekstspor;

    // Options before each input of the stream and its audio: empty when they
    // are downloaded files, reading options when they are playlist addresses.
    Biter nettInnValg;
    Nettvern vern; // for the stream and its audio, when they are web addresses
    // Further output options, last before the output.
    Biter utValg;
    // The chapters as an ffmetadata file, read as the last input; empty
    // when the chapters come another way.
    QString kapitler;
};
Kommando RemuxKommando(const VideoRemux& r);
// The audio and subtitle tracks the remux writes (its one-track form takes
// one audio track from the separate audio, and the one subtitle).
int LydsporUt(const VideoRemux& r);
int TekstsporUt(const VideoRemux& r);

// Chapters from the two-lines-per-chapter file into the finished MKV.
Kommando KapittelKommando(const QString& mkvpropedit, const QString& mkv, const QString& kapitler);
// Global tags from a Matroska tags XML file into the finished MKV
// ("--tags global:FILE", the file's path in the same argument).
Kommando MerkeKommando(const QString& mkvpropedit, const QString& mkv, const QString& merker);
// The cover attached to the finished MKV under navn ("cover.jpg") with its MIME type.
Kommando OmslagKommando(const QString& mkvpropedit, const QString& mkv, const QString& bilde,
                        const QString& navn, const QString& mime);
// A picture in another format (WebP, GIF, ...) as one JPEG frame.
Kommando JpegKommando(const QString& ffmpeg, const QString& bilde, const QString& jpeg);

struct LydRemux {
    QString ffmpeg;
    QString nedlastet;
    QString meta;  // ffmetadata file, empty when none
    QString bilde; // cover that exists, empty when none
    bool rekodAAC = false;
    bool hack2 = false;
    Biter replayValg;
    QString utfil;
    Biter nettInnValg; // before the stream's input, as for VideoRemux
    Nettvern vern;
};
Kommando RemuxKommando(const LydRemux& r);

// The audio's global metadata in ffmetadata form.
Kommando MetaEksportKommando(const QString& ffmpeg, const QString& lyd, const QString& meta);

// Replay-gain measurement into the null output, run in the ffmpeg folder with
// the diagnostic output going to the report file; with fremdrift, ffmpeg
// writes how far it has come into that file as it goes (-progress).
Kommando ReplayGainKommando(const QString& ffmpeg, const QString& lyd, const QString& rapport,
                            const QString& fremdrift = QString());
// The ffmpeg folder: the path up to its last "/", empty when there is none.
QString FfmpegMappe(const QString& ffmpeg);
// Track gain and peak on the first audio stream, then the same as global tags.
Biter ReplayValgFor(const QString& gain, const QString& peak);

// The podcast MP3 with its cover (when bilde is given) and replay-gain tags.
Kommando PodkastKommando(const QString& ffmpeg, const QString& mp3, const QString& bilde,
                         const Biter& replayValg, const QString& utfil);

} // namespace vmt
