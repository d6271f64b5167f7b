#include "download/Lydmeta.h"

#include "chapters/Kapitler.h"
#include "chapters/Tid.h"
#include "download/Etterbehandling.h"
#include "download/Jobb.h"
#include "download/Kommandoer.h"
#include "download/Kontroll.h"
#include "download/Vakt.h"
#include "web/Tekst.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

#include <id3v2tag.h>
#include <mp4file.h>
#include <mp4tag.h>
#include <mpegfile.h>
#include <textidentificationframe.h>

namespace vmt {

namespace {

QStringList delLinjer(const QString& tekst) {
    static const QRegularExpression skille(QStringLiteral("\r\n|\n|\r"));
    QStringList l = tekst.split(skille);
    if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
    return l;
}

// The two digits at a 1-based position, read as a number (0 when they are none).
int toSifre(const QString& t, int posisjon) {
    return t.mid(posisjon - 1, 2).toInt();
}

QString verdiEtter(const QString& tekst, const QString& merke) {
    const qsizetype p = tekst.indexOf(merke);
    if (p < 0) return QString();
    const qsizetype start = p + merke.size() + 1;
    qsizetype slutt = tekst.indexOf(QLatin1Char('\r'), start);
    if (slutt < 0) slutt = tekst.size();
    QString v = tekst.mid(start, slutt - start);
    // Blanks and control characters off both ends.
    int a = 0, b = int(v.size());
    while (a < b && v[a].unicode() <= ' ')
        ++a;
    while (b > a && v[b - 1].unicode() <= ' ')
        --b;
    return v.mid(a, b - a);
}

} // namespace

QStringList LesLinjerUtf8(const QString& fil) {
    QByteArray b = LesFil(fil);
    if (b.startsWith("\xEF\xBB\xBF")) b.remove(0, 3);
    return delLinjer(QString::fromUtf8(b));
}

bool SkrivLinjerUtf8(const QString& fil, const QStringList& linjer) {
    QFile f(fil);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    QByteArray b("\xEF\xBB\xBF");
    for (const QString& l : linjer)
        b += l.toUtf8() + "\r\n";
    return f.write(b) == b.size() && f.flush();
}

QStringList MetaMedKapitler(const QStringList& eksport, const QStringList& kapIn, qint64 lydMs,
                            QStringList* utelatt) {
    // Chapters that start before the sound or after its end have nothing to
    // mark, and would make the file seem longer than its sound.
    QStringList bort;
    const QStringList kap = KapitlerInnenfor(kapIn, lydMs, bort);
    if (utelatt) *utelatt << bort;

    QString kapitler;
    int antall = 0;
    for (int i = 0; i < kap.size(); i += 2, ++antall) {
        kapitler += QStringLiteral("[CHAPTER]\r\nTIMEBASE=1/100\r\n");
        const qsizetype er = kap[i].indexOf(QLatin1Char('='));
        QString verdi = kap[i].mid(er + 1);
        const qsizetype s = verdi.indexOf(QLatin1Char('s'));
        if (s >= 0) verdi.remove(s, 1);
        qint64 start;
        if (const auto ms = MillisFraKlokke(verdi.toLatin1())) {
            start = *ms / 10; // hours of any width: a chapter past a day stays past it
        } else {
            // No clock text: the fixed places of "CHAPTERnn=hh:mm:ss.ff".
            QString t = kap[i] + QStringLiteral("00");
            const qsizetype ss = t.indexOf(QLatin1Char('s'));
            if (ss >= 0) t.remove(ss, 1);
            start = toSifre(t, 11) * 360000 + toSifre(t, 14) * 6000 + toSifre(t, 17) * 100 + toSifre(t, 20);
        }
        kapitler += QStringLiteral("START=") + QString::number(start) + QStringLiteral("\r\n");
        // The title follows "NAME=", wherever the chapter's number ends.
        const QString navn = i + 1 < kap.size() ? kap[i + 1] : QString();
        const qsizetype n = navn.indexOf(QLatin1String("NAME="));
        kapitler +=
            QStringLiteral("title=") + (n < 0 ? navn.mid(14) : navn.mid(n + 5)) + QStringLiteral("\r\n");
    }

    QString tekst;
    for (const QString& l : eksport)
        tekst += l + QStringLiteral("\r\n");
    QStringList linjer = delLinjer(tekst + QStringLiteral("\r\n") + kapitler);

    // Every START line but the first line gets an END line after it: one
    // before the next START, the last one before the sound's end. The ends
    // are found from the bottom up, then the list is built once from the top.
    // The numbers come from ffmpeg's export and the page: arithmetic stops at
    // the ends of the 64-bit range instead of wrapping round.
    const auto minusEn = [](qint64 x) { return x == std::numeric_limits<qint64>::min() ? x : x - 1; };
    const bool lengdeKjent = lydMs > 0;
    QList<qint64> slutter(linjer.size(), 0);
    qint64 slutt = lengdeKjent ? lydMs / 10 - 1 : -1;
    for (qsizetype k = linjer.size() - 1; k >= 1; --k) {
        if (!linjer[k].startsWith(QLatin1String("START="))) continue;
        slutter[k] = slutt;
        slutt = minusEn(linjer[k].mid(6).toLongLong());
    }
    QStringList medSlutt;
    medSlutt.reserve(linjer.size() * 2);
    for (qsizetype k = 0; k < linjer.size(); ++k) {
        medSlutt << linjer[k];
        if (k >= 1 && linjer[k].startsWith(QLatin1String("START=")))
            medSlutt << QStringLiteral("END=") + QString::number(slutter[k]);
    }
    linjer = std::move(medSlutt);
    if (antall > 0 && linjer.size() >= 3) {
        // The last chapter ends with the sound; where its length is unknown,
        // a hundredth after its start, so that it never reaches past the end.
        const QString& sisteStart = linjer[linjer.size() - 3];
        const qint64 start = sisteStart.mid(sisteStart.indexOf(QLatin1Char('=')) + 1).toLongLong();
        const qint64 ende = lengdeKjent ? std::max(start, lydMs / 10 - 1) : start + 1;
        linjer[linjer.size() - 2] = QStringLiteral("END=") + QString::number(ende);
    }
    return linjer;
}

namespace {

// ffmetadata's special characters with a backslash in front.
QString metaTekst(const QString& t) {
    QString ut;
    ut.reserve(t.size());
    for (const QChar c : t) {
        if (c == QLatin1Char('=') || c == QLatin1Char(';') || c == QLatin1Char('#') ||
            c == QLatin1Char('\\') || c == QLatin1Char('\n'))
            ut += QLatin1Char('\\');
        ut += c;
    }
    return ut;
}

} // namespace

QStringList VideoKapittelMeta(const QStringList& kap, qint64 lengdeMs) {
    struct Kapittel {
        qint64 start;
        QString navn;
    };
    QVector<Kapittel> liste;
    if (kap.isEmpty() || kap.size() % 2 != 0) return {};
    for (qsizetype i = 0; i + 1 < kap.size(); i += 2) {
        const qsizetype er = kap[i].indexOf(QLatin1Char('='));
        const qsizetype n = kap[i + 1].indexOf(QLatin1String("NAME="));
        if (er < 0 || n < 0) return {};
        const auto ms = MillisFraKlokke(kap[i].mid(er + 1).trimmed().toLatin1());
        if (!ms || *ms < 0) return {};
        liste << Kapittel{*ms, kap[i + 1].mid(n + 5)};
    }
    // A player's reader of Matroska takes a chapter only when it starts after
    // every one before it (any number may start at 0): the others go here.
    qint64 storst = 0;
    QVector<Kapittel> tatt;
    for (const Kapittel& k : liste)
        if (storst == 0 || k.start > storst) {
            tatt << k;
            storst = k.start;
        }
    liste = std::move(tatt);
    // The ends as a player works them out where the file gives none: in
    // order of start, up to the next later start, else the programme's end
    // (only chapters at 0 can be out of order now).
    QVector<qsizetype> orden(liste.size());
    for (qsizetype i = 0; i < orden.size(); ++i)
        orden[i] = i;
    std::stable_sort(orden.begin(), orden.end(),
                     [&](qsizetype a, qsizetype b) { return liste[a].start < liste[b].start; });
    QVector<qint64> slutt(liste.size());
    constexpr qint64 ingen = std::numeric_limits<qint64>::max();
    for (qsizetype i = 0; i < orden.size(); ++i) {
        const qint64 start = liste[orden[i]].start;
        qint64 s = lengdeMs > 0 ? lengdeMs : ingen;
        if (i + 1 < orden.size()) {
            const qint64 neste = liste[orden[i + 1]].start;
            if (neste > start && neste < s) s = neste;
        }
        slutt[orden[i]] = s == ingen || s < start ? start : s;
    }
    QStringList ut{QStringLiteral(";FFMETADATA1")};
    for (qsizetype i = 0; i < liste.size(); ++i)
        ut << QStringLiteral("[CHAPTER]") << QStringLiteral("TIMEBASE=1/1000")
           << QStringLiteral("START=") + QString::number(liste[i].start)
           << QStringLiteral("END=") + QString::number(slutt[i])
           << QStringLiteral("title=") + metaTekst(liste[i].navn);
    return ut;
}

qint64 LydLengdeMs(Rapport& r, const QString& ffmpeg, const QString& lyd) {
    const Medieinnhold m = LesMedieinnhold(r, FfprobeSti(ffmpeg), lyd);
    // The sound's own length: the audio track's, or the file's.
    double sekunder = -1;
    for (const SporLengde& s : m.spor)
        if (s.type == QLatin1String("audio") && s.sekunder > 0) sekunder = std::max(sekunder, s.sekunder);
    if (sekunder <= 0) sekunder = m.sekunder;
    if (!(sekunder > 0) || sekunder > 1e9) return 0;
    return qint64(sekunder * 1000.0);
}

void KapittelKonvertering(Jobb& j, const QString& lyd) {
    j.MetaFilnavn = j.tempFil(QStringLiteral("-meta.txt"));
    j.logg(QStringLiteral(
        "Eksport av metadata i ffmpeg.exe - Vil legge til kapitler for avspillere som støtter dette..."));
    const ProsessUtfall u = KjorSteg(j, MetaEksportKommando(j.oppsett.ffmpeg, lyd, j.MetaFilnavn));
    if (j.avbrutt) return;

    QStringList eksport;
    if (StegFeilet(u)) {
        // What a failed export left is no export; the chapters go in alone.
        j.logg(QStringLiteral("Info: Bruker ikke metadataeksporten siden ffmpeg.exe feilet, legger inn "
                              "bare kapitlene"));
        eksport << QStringLiteral(";FFMETADATA1");
    } else if (QFileInfo::exists(j.MetaFilnavn)) {
        eksport = LesLinjerUtf8(j.MetaFilnavn);
    } else {
        // Chapters are worth keeping without the audio's own tags.
        j.logg(QStringLiteral("Info: ffmpeg.exe eksporterte ingen metadata, legger inn bare kapitlene"));
        eksport << QStringLiteral(";FFMETADATA1");
    }
    SkrivKapittelMeta(j, eksport, lyd);
}

void SkrivKapittelMeta(Jobb& j, const QStringList& eksport, const QString& lyd) {
    const qint64 lydMs = LydLengdeMs(j.rapport, j.oppsett.ffmpeg, lyd);
    if (lydMs <= 0)
        j.logg(QStringLiteral("Info: Fant ikke lengden på lyden, siste kapittel slutter rett etter starten"));
    QStringList utelatt;
    const QStringList linjer = MetaMedKapitler(eksport, LesLinjerUtf8(j.program.KapFilnavn), lydMs, &utelatt);
    for (const QString& l : utelatt)
        j.logg(l);
    if (!SkrivLinjerUtf8(j.MetaFilnavn, linjer)) {
        j.logg(QStringLiteral("Feil! Greide ikke å skrive ") + j.MetaFilnavn +
               QStringLiteral(", ingen kapitler"));
        j.MetaFilnavn.clear();
    }
}

ReplayGainVerdier LesReplayGain(const QByteArray& rapport) {
    // The lines joined by CR LF, whatever line ends the report had.
    const QString tekst = delLinjer(QString::fromLocal8Bit(rapport)).join(QStringLiteral("\r\n"));
    ReplayGainVerdier r;
    if (!tekst.contains(QLatin1String("track_gain =")) || !tekst.contains(QLatin1String("track_peak =")))
        return r;
    r.gain = verdiEtter(tekst, QStringLiteral("track_gain ="));
    r.peak = verdiEtter(tekst, QStringLiteral("track_peak ="));
    r.funnet = !r.gain.isEmpty() && !r.peak.isEmpty();
    return r;
}

double MaltTid(const QByteArray& fremdrift) {
    static const QByteArray merke = "out_time_us=";
    const qsizetype p = fremdrift.lastIndexOf(merke);
    if (p < 0) return 0;
    const qsizetype fra = p + merke.size();
    qsizetype slutt = fra;
    while (slutt < fremdrift.size() && fremdrift[slutt] >= '0' && fremdrift[slutt] <= '9')
        ++slutt;
    // More than 15 digits (some 30 years) is no time of a programme.
    if (slutt == fra || slutt - fra > 15) return 0;
    return double(fremdrift.mid(fra, slutt - fra).toLongLong()) / 1e6;
}

ReplayGainVerdier ReplayGainMaling(Jobb& j, const QString& lyd) {
    j.ReplayFilnavn = j.tempFil(QStringLiteral("-replay-gain.txt"));
    j.logg(QStringLiteral("Beregning av Replay Gain i ffmpeg.exe - Vil normalisere lydspor for "
                          "avspillere som støtter dette..."));
    // The measurement writes no file to watch: its progress file shows how far it has come.
    const QString fremdrift = j.tempFil(QStringLiteral("-replay-fremdrift.txt"));
    const Fremdrift for_ = j.fremdrift;
    const bool vaktFor = j.vaktPa;
    const QString utFor = j.UtFilnavn;
    j.malingSek = j.forventetSek > 0 ? j.forventetSek : double(j.program.Sekunder);
    j.malingFremdrift = fremdrift;
    j.UtFilnavn.clear();
    j.settFremdriftMax(100);
    j.settFremdrift(0);
    j.settFremdriftHint(QStringLiteral("Beregner Replay Gain"));
    j.visFremdrift(true);
    j.settFremdriftTimer(true);
    const ProsessUtfall u =
        KjorSteg(j, ReplayGainKommando(j.oppsett.ffmpeg, lyd, j.ReplayFilnavn, fremdrift));
    j.malingFremdrift.clear();
    QFile::remove(fremdrift);
    // The bar as the step before left it, for the steps after.
    j.UtFilnavn = utFor;
    j.settFremdriftMax(for_.maks);
    j.settFremdrift(for_.posisjon);
    j.settFremdriftHint(for_.hint);
    j.visFremdrift(for_.synlig);
    j.settFremdriftTimer(vaktFor);
    if (j.avbrutt) return {};
    if (StegFeilet(u)) {
        // A measurement that broke off measured part of the programme; its
        // report stays for a look.
        j.logg(QStringLiteral("Info: Lagrer uten Replay Gain siden målingen i ffmpeg.exe feilet, "
                              "rapporten ligger i ") +
               j.ReplayFilnavn);
        return {};
    }

    const QByteArray rapport = LesFil(j.ReplayFilnavn);
    SlettMedMindreBeholdt(j, j.ReplayFilnavn);
    ReplayGainVerdier r = LesReplayGain(rapport);
    if (r.funnet)
        j.ReplayValg = ReplayValgFor(r.gain, r.peak);
    else
        j.logg(QStringLiteral("Info: Fant ikke Replay Gain i rapporten fra ffmpeg.exe, lagrer uten"));
    return r;
}

bool SkrivM4aReplayGain(const QString& fil, const QString& gain, const QString& peak) {
    TagLib::MP4::File f(QFile::encodeName(fil).constData());
    if (!f.isValid() || !f.tag()) return false;
    auto tekst = [](const QString& s) {
        return TagLib::StringList(TagLib::String(s.toStdString(), TagLib::String::UTF8));
    };
    f.tag()->setItem("----:com.apple.iTunes:replaygain_track_gain", TagLib::MP4::Item(tekst(gain)));
    f.tag()->setItem("----:com.apple.iTunes:replaygain_track_peak", TagLib::MP4::Item(tekst(peak)));
    return f.save();
}

bool SkrivMp3ReplayGain(const QString& fil, const QString& gain, const QString& peak) {
    TagLib::MPEG::File f(QFile::encodeName(fil).constData());
    if (!f.isValid()) return false;
    TagLib::ID3v2::Tag* tag = f.ID3v2Tag(true);
    for (const auto& [navn, verdi] :
         {std::pair{"replaygain_track_gain", gain}, std::pair{"replaygain_track_peak", peak}}) {
        const TagLib::String beskrivelse(navn);
        if (auto* gammel = TagLib::ID3v2::UserTextIdentificationFrame::find(tag, beskrivelse))
            tag->removeFrame(gammel);
        auto* ramme = new TagLib::ID3v2::UserTextIdentificationFrame(TagLib::String::UTF8);
        ramme->setDescription(beskrivelse);
        ramme->setText(TagLib::String(verdi.toStdString(), TagLib::String::UTF8));
        tag->addFrame(ramme);
    }
    // Only the ID3v2 tag, as ffmpeg wrote it: no ID3v1 copy is added.
    return f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4,
                  TagLib::File::DoNotDuplicate);
}

} // namespace vmt
