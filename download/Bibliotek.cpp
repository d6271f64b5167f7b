/*
 * Turns what is known about a programme into where its file goes, the media-server files beside it
 * and the tags inside it. ProgramMediedata fills a Mediedata from a Program and its address.
 * NavnFraRegel turns a naming rule and that data into folders and a name, each part passed through
 * RensDel. SkrivBibliotekfiler then writes the .nfo XML from the *Nfo functions and copies the
 * cover beside the saved file, while MatroskaMerker and SkrivLydmerker carry the same data into
 * the file itself. Every XML body goes through one helper, and every .nfo goes through QSaveFile,
 * so a failed write leaves an existing file as it was.
 */
#include "download/Bibliotek.h"

#include "analysis/Program.h"
#include "download/Sluttnavn.h"
#include "web/Endepunkter.h"
#include "web/Tekst.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <QXmlStreamWriter>

#include <id3v2tag.h>
#include <mp4file.h>
#include <mp4tag.h>
#include <mpegfile.h>
#include <tag.h>
#include <textidentificationframe.h>

namespace vmt {

namespace {

// True for C0 and C1 control characters and for the characters Windows reserves in file names;
// RensDel turns each one into "_".
bool reservert(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == u'<' || c == u'>' || c == u':' || c == u'"' ||
           c == u'/' || c == u'\\' || c == u'|' || c == u'?' || c == u'*';
}

// UTF-8 length of the character at i. A complete surrogate pair counts 4 and sets par, so callers
// can step over both halves. A lone surrogate counts 3. For example, 0xE9 gives 2 and 0x20AC gives
// 3.
qsizetype bytesFor(const QString& t, qsizetype i, bool& par) {
    const char16_t c = t[i].unicode();
    par = QChar::isHighSurrogate(c) && i + 1 < t.size() && QChar::isLowSurrogate(t[i + 1].unicode());
    return par ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
}

// At least two digits: 3 gives "03" and 123 gives "123". Zero or a negative number gives an empty
// string, so a number that is not known leaves its field empty.
QString tosifret(int n) {
    return n > 0 ? QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')) : QString();
}

// "S01E02", "E02", "S01" or the date, for the place of an episode.
QString plassKode(const Mediedata& d) {
    if (d.sesong > 0 && d.episode > 0)
        return QLatin1Char('S') + tosifret(d.sesong) + QLatin1Char('E') + tosifret(d.episode);
    if (d.episode > 0) return QLatin1Char('E') + tosifret(d.episode);
    if (!d.dato.isEmpty()) return d.dato;
    // A season on its own ranks below the date, so sesong 2 with a dato gives the date.
    if (d.sesong > 0) return QLatin1Char('S') + tosifret(d.sesong);
    return {};
}

// Empty brackets, dangling separators and doubled blanks that fields left
// empty leave behind.
QString ryddet(QString t) {
    // Brackets go first, so the separators they leave behind are merged afterwards. Traced: "Show
    // - () - " becomes "Show -  - ", then "Show - - ", then "Show - ", is trimmed to "Show -", and
    // the trailing loop chops it to "Show".
    static const QRegularExpression tommeParenteser(QStringLiteral("\\(\\s*\\)|\\[\\s*\\]|\\{\\s*\\}"));
    static const QRegularExpression blanke(QStringLiteral("\\s+"));
    static const QRegularExpression dobbeltSkille(QStringLiteral("\\s*-\\s*(-\\s*)+"));
    t.remove(tommeParenteser);
    t.replace(blanke, QStringLiteral(" "));
    t.replace(dobbeltSkille, QStringLiteral(" - "));
    t = t.trimmed();
    while (t.startsWith(QLatin1String("- ")) || t.startsWith(QLatin1String(", ")))
        t = t.mid(2).trimmed();
    while (t.endsWith(QLatin1String(" -")) || t.endsWith(QLatin1Char(',')))
        t = t.chopped(1).trimmed();
    // A bare "-" matches neither loop above, so it is cleared here.
    if (t == QLatin1String("-")) t.clear();
    return t;
}

// One placeholder of a naming rule and the value it is replaced by.
struct Felt {
    const char16_t* navn;
    QString verdi;
};

// Elements with blank text are left out, so missing data writes nothing.
void skrivTekst(QXmlStreamWriter& x, const char* navn, const QString& verdi) {
    if (!verdi.trimmed().isEmpty()) x.writeTextElement(QLatin1String(navn), verdi);
}

// Only positive numbers are written; 0 stands for unknown.
void skrivTall(QXmlStreamWriter& x, const char* navn, qint64 verdi) {
    if (verdi > 0) x.writeTextElement(QLatin1String(navn), QString::number(verdi));
}

// The service's identifier, the one the server is to prefer.
void skrivUnikId(QXmlStreamWriter& x, const Mediedata& d) {
    // With no id nothing is written. The type attribute names the service from kanal when there is
    // one.
    if (d.id.isEmpty()) return;
    x.writeStartElement(QStringLiteral("uniqueid"));
    if (!d.kanal.isEmpty()) x.writeAttribute(QStringLiteral("type"), d.kanal);
    x.writeAttribute(QStringLiteral("default"), QStringLiteral("true"));
    x.writeCharacters(d.id);
    x.writeEndElement();
}

// Runs innhold between the start and end of a standalone, indented XML 1.0 document and returns
// the bytes.
template <typename F> QByteArray xml(F&& innhold) {
    QByteArray ut;
    QXmlStreamWriter x(&ut);
    x.setAutoFormatting(true);
    x.writeStartDocument(QStringLiteral("1.0"), true);
    innhold(x);
    x.writeEndDocument();
    return ut;
}

// QSaveFile replaces the target only on commit, so false, from open or from commit, leaves any
// earlier file intact.
bool skrivFil(const QString& fil, const QByteArray& innhold) {
    QSaveFile f(fil);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(innhold);
    return f.commit();
}

// Checks the first four bytes against the PNG signature. Anything else, including a file that
// cannot be read, is treated as JPEG by the caller.
bool erPng(const QString& bilde) {
    QFile f(bilde);
    return f.open(QIODevice::ReadOnly) && f.read(4) == QByteArray("\x89PNG", 4);
}

// Goes through UTF-8 so that non-Latin text reaches TagLib unchanged.
TagLib::String tl(const QString& s) {
    return TagLib::String(s.toStdString(), TagLib::String::UTF8);
}

} // namespace

QString Mediedata::aar() const {
    // Only four leading digits count: "2023-05-01" gives "2023", and "May 2023" gives an empty
    // string.
    static const QRegularExpression ar(QStringLiteral("^(\\d{4})"));
    const auto m = ar.match(dato);
    return m.hasMatch() ? m.captured(1) : QString();
}

Mediedata ProgramMediedata(const Program& p, const QString& tittel) {
    Mediedata d;
    d.tittel = tittel;
    d.adresse = p.adresse;
    d.sekunder = p.Sekunder;
    d.kanal = TjenesteFraAdresse(p.adresse);
    // The path must end in /serie/NAME/sesong/N/episode/M, with an optional last part. For
    // "/serie/x/sesong/2/episode/5/abc" the result is sesong 2, episode 5 and id "abc"; without
    // that last part the id stays empty.
    static const QRegularExpression episodeadresse(
        QStringLiteral("/serie/[^/]+/sesong/(\\d{1,4})/episode/(\\d{1,4})(?:/([^/]+))?/?$"));
    const QRegularExpressionMatch m = episodeadresse.match(QUrl(p.adresse).path());
    // The documents' title names the series, and the title on show is used only when they give
    // none.
    const QString serie =
        !p.dokumenttittel.trimmed().isEmpty() ? p.dokumenttittel.trimmed() : tittel.trimmed();
    // Without a series' title it stays a programme of its own.
    if (!m.hasMatch() || serie.isEmpty()) return d;
    d.serie = serie;
    d.sesong = m.captured(1).toInt();
    d.episode = m.captured(2).toInt();
    d.id = m.captured(3);
    // The title on show as the analysis left it: the documents' episode title holds.
    if (tittel == p.tittel && !p.undertittel.trimmed().isEmpty()) d.tittel = p.undertittel.trimmed();
    return d;
}

bool ErMediebibliotek(const QString& regel) {
    // Surrounding blanks are ignored; case is not.
    return regel.trimmed() == QStringView(Mediebibliotek);
}

QString RensDel(const QString& del, qsizetype grense) {
    QString ut;
    // Surrogate pairs are copied whole. Lone halves and reserved characters become "_", so the
    // result is always valid UTF-16.
    for (qsizetype i = 0; i < del.size(); ++i) {
        bool par = false;
        bytesFor(del, i, par);
        if (par) {
            ut += del[i];
            ut += del[i + 1];
            ++i;
            continue;
        }
        const char16_t c = del[i].unicode();
        ut += (reservert(c) || QChar::isSurrogate(c)) ? QChar(u'_') : QChar(c);
    }
    static const QRegularExpression blanke(QStringLiteral("\\s+"));
    ut.replace(blanke, QStringLiteral(" "));
    ut = ut.trimmed();
    // A trailing dot or blank is lost on some file systems and shares.
    while (!ut.isEmpty() && (ut.back() == QLatin1Char('.') || ut.back() == QLatin1Char(' ')))
        ut.chop(1);
    // "..", a hidden name or one that reads as an option.
    for (qsizetype i = 0; i < ut.size() && (ut[i] == QLatin1Char('.') || ut[i] == QLatin1Char('-')); ++i)
        ut[i] = QLatin1Char('_');
    // Counts UTF-8 bytes and cuts before the first character that would pass grense, so a pair is
    // never split. With grense 5, "abcé€" keeps "abcé" (3 + 2 bytes), and € would need 3 more.
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < ut.size(); ++i) {
        bool par = false;
        const qsizetype n = bytesFor(ut, i, par);
        if (bytes + n > grense) {
            ut.truncate(i);
            break;
        }
        bytes += n;
        if (par) ++i;
    }
    return ut.trimmed();
}

RegelNavn NavnFraRegel(const QString& regel, const Mediedata& d) {
    // The name with whatever goes beside it within 255 bytes.
    constexpr qsizetype navnGrense = MaksStammeBytes;
    RegelNavn r;
    if (regel.trimmed().isEmpty()) return r;
    QStringList mapper;
    QString navn;
    // A title equal to the series' title counts as none, so the name does not repeat it.
    const QString tittel = d.tittel == d.serie ? QString() : d.tittel;
    if (ErMediebibliotek(regel)) {
        // Episodes go to SERIES/Season NN/, or straight into the series folder when there is no
        // season.
        if (d.erEpisode()) {
            mapper << d.serie;
            if (d.sesong > 0) mapper << QStringLiteral("Season %1").arg(tosifret(d.sesong));
            QString serie = d.serie;
            // The identifier stands in for the title only when there is no season, episode or date
            // to tell the files apart.
            QString etter = !tittel.isEmpty() ? tittel : plassKode(d).isEmpty() ? d.id : QString();
            // A long series' name or title gives way, never the season and
            // episode: the title keeps at least half of the room left.
            const qsizetype fast = (QLatin1Char(' ') + plassKode(d) + QStringLiteral(" - ")).toUtf8().size();
            // Example: with rom 200, a series of 150 bytes and a title of 120, the title gets
            // max(100, 50) = 100 bytes and the series gets the remaining 100.
            const qsizetype rom = navnGrense - fast;
            if (serie.toUtf8().size() + etter.toUtf8().size() > rom) {
                etter = InnenforBytes(etter, std::max(rom / 2, rom - serie.toUtf8().size()));
                serie = InnenforBytes(serie, rom - etter.toUtf8().size());
            }
            QStringList deler{serie + QLatin1Char(' ') + plassKode(d)};
            if (!etter.isEmpty()) deler << etter; // the id: nothing else tells the episode apart
            // With an empty place code, ryddet trims the blank left after the series' title.
            navn = ryddet(deler.join(QStringLiteral(" - ")));
        } else {
            const QString aar = d.aar();
            // A programme is named "Title (2023)", or just its title when there is no year.
            navn = aar.isEmpty() ? d.tittel : d.tittel + QStringLiteral(" (") + aar + QLatin1Char(')');
        }
    } else {
        const Felt felt[] = {
            {u"{serie}", d.serie},
            {u"{sesong}", tosifret(d.sesong)},
            {u"{episode}", tosifret(d.episode)},
            {u"{tittel}", d.tittel},
            {u"{dato}", d.dato},
            {u"{år}", d.aar()},
            {u"{kanal}", d.kanal},
            {u"{id}", d.id},
        };
        // Only "/" parts folders: a backslash is a character of the name, cleaned as the others.
        QString mal = regel;
        // Matched without regard to case, so a missing number gives "S01", "E02" or the date
        // instead of a bare "S" or "E".
        mal.replace(QStringLiteral("S{sesong}E{episode}"), QStringLiteral("{plass}"), Qt::CaseInsensitive);
        const QStringList deler = mal.split(QLatin1Char('/'));
        for (qsizetype i = 0; i < deler.size(); ++i) {
            QString del = deler[i];
            bool harFelt = false, harVerdi = false;
            // Records whether the part holds any field and whether any of its fields had a value.
            // A part whose fields are all empty is dropped below.
            auto sett = [&](const QString& feltnavn, const QString& verdi) {
                if (!del.contains(feltnavn)) return;
                harFelt = true;
                harVerdi = harVerdi || !verdi.isEmpty();
                // A value never opens a field of its own.
                QString v = verdi;
                v.replace(QLatin1Char('{'), QLatin1Char('('));
                v.replace(QLatin1Char('}'), QLatin1Char(')'));
                del.replace(feltnavn, v);
            };
            sett(QStringLiteral("{plass}"), plassKode(d));
            for (const Felt& f : felt)
                sett(QString::fromUtf16(f.navn), f.verdi);
            del = ryddet(del);
            // The last part is the file name; an empty one falls back to the title further down.
            // For "{serie}/{tittel}" on a single programme, the empty {serie} folder is dropped.
            const bool sist = i == deler.size() - 1;
            if (sist) {
                navn = harFelt && !harVerdi ? QString() : del;
            } else if (!(harFelt && !harVerdi)) {
                mapper << del;
            }
        }
    }
    // Folders are cleaned with the default 255-byte limit, and parts that clean down to nothing
    // are skipped.
    for (const QString& m : mapper) {
        const QString ren = RensDel(m);
        if (!ren.isEmpty()) r.mappe += (r.mappe.isEmpty() ? QString() : QStringLiteral("/")) + ren;
    }
    // Fallbacks in order: rule name, title, identifier, and finally a fixed name, so the name is
    // never empty.
    r.navn = RensDel(navn, navnGrense);
    if (r.navn.isEmpty()) r.navn = RensDel(d.tittel, navnGrense);
    if (r.navn.isEmpty()) r.navn = RensDel(d.id, navnGrense);
    if (r.navn.isEmpty()) r.navn = QStringLiteral("uten tittel");
    // A programme has a folder of its own, named as its file.
    if (ErMediebibliotek(regel) && !d.erEpisode()) r.mappe = r.navn;
    return r;
}

QString TjenesteFraAdresse(const QString& adresse) {
    // An address without a host belongs to no service.
    const QString vert = QUrl(adresse).host();
    if (vert.isEmpty()) return {};
    const Endepunkter& e = endepunkter();
    auto del = [&](const QString& ende) {
        const QString h =
            QUrl(ende.contains(QLatin1String("://")) ? ende : QStringLiteral("https://") + ende).host();
        return !h.isEmpty() && (vert == h || vert.endsWith(QLatin1Char('.') + h));
    };
    if (del(e.SvtFlow)) return QStringLiteral("SVT Flow");
    if (del(e.OppetArkiv)) return QStringLiteral("Öppet arkiv");
    if (del(e.SvtPlay)) return QStringLiteral("SVT Play");
    if (del(e.Aftenposten)) return QStringLiteral("Aftenposten");
    if (del(e.Vgtv) || del(e.VgtvTv)) return QStringLiteral("VGTV");
    if (del(e.Domene) || del(e.BarneDomene) || del(e.TvWeb)) return QStringLiteral("VMT");
    return {};
}

// The title falls back to the series. Runtime is rounded to minutes: 89 s gives (89 + 30) / 60 =
// 1, and 29 s gives 0, which is left out.
QByteArray EpisodeNfo(const Mediedata& d) {
    return xml([&](QXmlStreamWriter& x) {
        x.writeStartElement(QStringLiteral("episodedetails"));
        skrivTekst(x, "title", d.tittel.isEmpty() ? d.serie : d.tittel);
        skrivTekst(x, "showtitle", d.serie);
        skrivTall(x, "season", d.sesong);
        skrivTall(x, "episode", d.episode);
        skrivTekst(x, "plot", d.beskrivelse);
        skrivTekst(x, "aired", d.dato);
        skrivTall(x, "runtime", (d.sekunder + 30) / 60);
        skrivTekst(x, "studio", d.kanal);
        skrivUnikId(x, d);
        x.writeEndElement();
    });
}

QByteArray SesongNfo(const Mediedata& d) {
    return xml([&](QXmlStreamWriter& x) {
        x.writeStartElement(QStringLiteral("season"));
        // The title carries the number even when it is 0, while seasonnumber is then left out.
        skrivTekst(x, "title", QStringLiteral("Sesong %1").arg(d.sesong));
        skrivTall(x, "seasonnumber", d.sesong);
        x.writeEndElement();
    });
}

QByteArray SerieNfo(const Mediedata& d) {
    return xml([&](QXmlStreamWriter& x) {
        x.writeStartElement(QStringLiteral("tvshow"));
        skrivTekst(x, "title", d.serie);
        skrivTekst(x, "studio", d.kanal);
        x.writeEndElement();
    });
}

// The year comes from the first four digits of the date.
QByteArray FilmNfo(const Mediedata& d) {
    return xml([&](QXmlStreamWriter& x) {
        x.writeStartElement(QStringLiteral("movie"));
        skrivTekst(x, "title", d.tittel);
        skrivTekst(x, "plot", d.beskrivelse);
        skrivTekst(x, "premiered", d.dato);
        skrivTekst(x, "year", d.aar());
        skrivTall(x, "runtime", (d.sekunder + 30) / 60);
        skrivTekst(x, "studio", d.kanal);
        skrivUnikId(x, d);
        x.writeEndElement();
    });
}

void SkrivBibliotekfiler(const QString& fil, bool seriemappe, const Mediedata& d, const QString& bilde,
                         QStringList& feil) {
    const QFileInfo fi(fil);
    const QString mappe = fi.absolutePath();
    // completeBaseName drops only the last extension, so "a.b.mkv" gives the stem "a.b".
    const QString stamme = mappe + QLatin1Char('/') + fi.completeBaseName();
    auto skriv = [&](const QString& sti, const QByteArray& innhold) {
        if (!skrivFil(sti, innhold)) feil << sti;
    };
    // Only an existing, non-empty regular file counts as a picture.
    const bool harBilde = !bilde.isEmpty() && QFileInfo(bilde).isFile() && QFileInfo(bilde).size() > 0;
    // The extension follows the picture's content, not its name.
    const QString bildeEndelse = harBilde && erPng(bilde) ? QStringLiteral(".png") : QStringLiteral(".jpg");
    auto kopier = [&](const QString& til) {
        // QFile::copy does not overwrite an existing file, so the old picture is removed first.
        QFile::remove(til);
        if (!QFile::copy(bilde, til)) feil << til;
    };
    if (d.erEpisode()) {
        skriv(stamme + QStringLiteral(".nfo"), EpisodeNfo(d));
        if (harBilde) kopier(stamme + QStringLiteral("-thumb") + bildeEndelse);
        // Without series folders, only the episode's own .nfo and thumbnail are written.
        if (!seriemappe) return;
        QString serieMappe = mappe;
        // With a season, the file's folder is the season folder and its parent is the series
        // folder; without one, the file's folder is the series folder.
        if (d.sesong > 0) {
            skriv(mappe + QStringLiteral("/season.nfo"), SesongNfo(d));
            serieMappe = QFileInfo(mappe).absolutePath();
        }
        // The series' files are the first episode's; later ones leave them be.
        if (!QFileInfo::exists(serieMappe + QStringLiteral("/tvshow.nfo")))
            skriv(serieMappe + QStringLiteral("/tvshow.nfo"), SerieNfo(d));
        // A poster in either format is kept; only when neither exists is one copied.
        if (harBilde && !QFileInfo::exists(serieMappe + QStringLiteral("/poster.jpg")) &&
            !QFileInfo::exists(serieMappe + QStringLiteral("/poster.png")))
            kopier(serieMappe + QStringLiteral("/poster") + bildeEndelse);
    } else {
        skriv(stamme + QStringLiteral(".nfo"), FilmNfo(d));
        // Only a poster with the same extension is checked before copying.
        if (harBilde && !QFileInfo::exists(mappe + QStringLiteral("/poster") + bildeEndelse))
            kopier(mappe + QStringLiteral("/poster") + bildeEndelse);
    }
}

QByteArray MatroskaMerker(const Mediedata& d) {
    struct Merke {
        const char* navn;
        QString verdi;
    };
    struct Mal {
        int niva;
        const char* type;
        QList<Merke> merker;
    };
    // The title falls back to the series' title.
    const QString tittel = d.tittel.isEmpty() ? d.serie : d.tittel;
    QList<Mal> maler;
    if (d.erEpisode()) {
        maler << Mal{70, "COLLECTION", {{"TITLE", d.serie}}};
        maler << Mal{60, "SEASON", {{"PART_NUMBER", d.sesong > 0 ? QString::number(d.sesong) : QString()}}};
    }
    maler << Mal{50,
                 d.erEpisode() ? "EPISODE" : "MOVIE",
                 {{"TITLE", tittel},
                  {"PART_NUMBER", d.erEpisode() && d.episode > 0 ? QString::number(d.episode) : QString()},
                  {"DATE_RELEASED", d.dato},
                  {"DESCRIPTION", d.beskrivelse},
                  {"PUBLISHER", d.kanal},
                  {"URL", d.adresse}}};
    // Set when at least one Tag element is written; otherwise the caller gets empty bytes.
    bool noe = false;
    const QByteArray ut = xml([&](QXmlStreamWriter& x) {
        x.writeStartElement(QStringLiteral("Tags"));
        for (const Mal& m : maler) {
            bool har = false;
            for (const Merke& k : m.merker)
                har = har || !k.verdi.trimmed().isEmpty();
            // A level whose values are all blank writes no Tag at all.
            if (!har) continue;
            noe = true;
            x.writeStartElement(QStringLiteral("Tag"));
            x.writeStartElement(QStringLiteral("Targets"));
            x.writeTextElement(QStringLiteral("TargetTypeValue"), QString::number(m.niva));
            x.writeTextElement(QStringLiteral("TargetType"), QLatin1String(m.type));
            x.writeEndElement();
            for (const Merke& k : m.merker) {
                if (k.verdi.trimmed().isEmpty()) continue;
                x.writeStartElement(QStringLiteral("Simple"));
                x.writeTextElement(QStringLiteral("Name"), QLatin1String(k.navn));
                x.writeTextElement(QStringLiteral("String"), k.verdi);
                x.writeEndElement();
            }
            x.writeEndElement();
        }
        x.writeEndElement();
    });
    return noe ? ut : QByteArray();
}

bool SkrivLydmerker(const QString& fil, const Mediedata& d) {
    const QString tittel = d.tittel.isEmpty() ? d.serie : d.tittel;
    // encodeName gives the path in the local 8-bit encoding that TagLib's constructor takes.
    const QByteArray navn = QFile::encodeName(fil);
    // Only the extension decides: ".m4a" in any case is MP4, and anything else is opened as MPEG.
    if (fil.endsWith(QLatin1String(".m4a"), Qt::CaseInsensitive)) {
        TagLib::MP4::File f(navn.constData());
        if (!f.isValid() || !f.tag()) return false;
        TagLib::MP4::Tag* t = f.tag();
        if (!tittel.isEmpty()) t->setTitle(tl(tittel));
        if (!d.serie.isEmpty()) t->setAlbum(tl(d.serie));
        if (!d.beskrivelse.isEmpty()) t->setComment(tl(d.beskrivelse));
        // Track and disc numbers are written with a total of 0.
        if (d.episode > 0) t->setItem("trkn", TagLib::MP4::Item(d.episode, 0));
        if (d.sesong > 0) t->setItem("disk", TagLib::MP4::Item(d.sesong, 0));
        if (!d.dato.isEmpty()) t->setItem("\251day", TagLib::MP4::Item(TagLib::StringList(tl(d.dato))));
        return f.save();
    }
    TagLib::MPEG::File f(navn.constData());
    if (!f.isValid()) return false;
    // true creates an ID3v2 tag when the file has none.
    TagLib::ID3v2::Tag* t = f.ID3v2Tag(true);
    if (!tittel.isEmpty()) t->setTitle(tl(tittel));
    if (!d.serie.isEmpty()) t->setAlbum(tl(d.serie));
    if (!d.beskrivelse.isEmpty()) t->setComment(tl(d.beskrivelse));
    if (d.episode > 0) t->setTrack(unsigned(d.episode));
    // Existing frames with this id are removed first, so one UTF-8 frame remains. The tag takes
    // over the new frame.
    auto sett = [&](const char* id, const QString& verdi) {
        t->removeFrames(id);
        auto* r = new TagLib::ID3v2::TextIdentificationFrame(id, TagLib::String::UTF8);
        r->setText(tl(verdi));
        t->addFrame(r);
    };
    if (d.sesong > 0) sett("TPOS", QString::number(d.sesong));
    if (!d.dato.isEmpty()) sett("TDRC", d.dato);
    // Saves the ID3v2 tag only, as version 2.4. StripNone keeps other tags in the file, and
    // DoNotDuplicate writes no copy into them.
    return f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4,
                  TagLib::File::DoNotDuplicate);
}

} // namespace vmt
