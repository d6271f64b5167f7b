// The naming rule, the .nfo files beside a saved file and the tags inside it.
#include "download/Bibliotek.h"
#include "download/Sluttnavn.h"

#include "analysis/Program.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "support/Testmedier.h"

#include <id3v2tag.h>
#include <mp4file.h>
#include <mp4tag.h>
#include <mpegfile.h>
#include <tpropertymap.h>

#include <gtest/gtest.h>

using namespace vmt;

namespace {

// Builds an episode whose date, id and kanal are the same in every case: "2024-03-01",
// "MSUI12000124" and "VMT". The naming and .nfo cases rely on these fixed values: the date
// fallback reads "Serie 2024-03-01", the last fallback reads the id, and the studio and uniqueid
// checks expect "VMT". Changing them here changes the expected strings below.
Mediedata episode(const QString& serie, int sesong, int ep, const QString& tittel) {
    Mediedata d;
    d.serie = serie;
    d.sesong = sesong;
    d.episode = ep;
    d.tittel = tittel;
    d.dato = QStringLiteral("2024-03-01");
    d.id = QStringLiteral("MSUI12000124");
    d.kanal = QStringLiteral("VMT");
    return d;
}

// A programme has only a title and an optional date. serie, sesong, episode, id and kanal stay as
// a default-constructed Mediedata holds them, which the cases treat as a programme rather than an
// episode. The date's year is what the rules put in parentheses, so "1999-05-01" gives "Filmen
// (1999)".
Mediedata program(const QString& tittel, const QString& dato = QString()) {
    Mediedata d;
    d.tittel = tittel;
    d.dato = dato;
    return d;
}

// Joins the folder and file parts with '/' so that one expected string covers both. An empty mappe
// yields navn alone, which is how the cases show a rule that produced no folder, such as "a_x".
QString sti(const RegelNavn& r) {
    return r.mappe.isEmpty() ? r.navn : r.mappe + QLatin1Char('/') + r.navn;
}

// An empty rule gives an empty folder and an empty name, both of them, rather than any default
// layout. The test's name reads this as keeping the name the program uses today.
TEST(Navneregel, TomRegelGirDagensNavn) {
    const RegelNavn r = NavnFraRegel(QString(), episode("Serie", 1, 2, "Tittel"));
    EXPECT_TRUE(r.mappe.isEmpty());
    EXPECT_TRUE(r.navn.isEmpty());
}

// Mediebibliotek is a UTF-16 constant, used here as the rule text. The cases walk its fallbacks
// from most to least. Season and episode give "S01E02" under "Season 01", and numbers wider than
// two digits stay whole, as in "S12E105". Season 0 drops the season folder and leaves "E02". No
// numbers falls back to the date. No date, with a title equal to the series, falls back to the id.
TEST(Navneregel, Mediebibliotek) {
    const QString mb = QString::fromUtf16(Mediebibliotek);
    // Season 0 stands for no season here. Without it the rule leaves out the "Season" folder, and
    // with episode also 0 (next line) the date takes the numbers' place.
    Mediedata utenSesong = episode("Serie", 0, 2, "Tittel");
    Mediedata kunDato = episode("Serie", 0, 0, "Tittel");
    // The title equals the series and the date is cleared below, so only the id is left to tell
    // the file apart.
    Mediedata ingenting = episode("Serie", 0, 0, "Serie");
    ingenting.dato.clear();
    // hva is streamed with each failing comparison, so a failure names its case.
    const struct {
        const char* hva;
        Mediedata d;
        const char* forventet;
    } saker[] = {
        {"episode", episode("Serie", 1, 2, "Tittel"), "Serie/Season 01/Serie S01E02 - Tittel"},
        {"sesong 12, episode 105", episode("Serie", 12, 105, "T"), "Serie/Season 12/Serie S12E105 - T"},
        {"uten sesong", utenSesong, "Serie/Serie E02 - Tittel"},
        {"uten nummer: datoen", kunDato, "Serie/Serie 2024-03-01 - Tittel"},
        {"tittelen er seriens, uten noe annet: identifikatoren", ingenting, "Serie/Serie - MSUI12000124"},
        {"program med år", program("Filmen", "1999-05-01"), "Filmen (1999)/Filmen (1999)"},
        {"program uten år", program("Filmen"), "Filmen/Filmen"},
        {"reserverte tegn", episode("A: B?", 1, 1, "C <D> \"E\" | F*"),
         "A_ B_/Season 01/A_ B_ S01E01 - C _D_ _E_ _ F_"},
        {"skråstreker i serien", episode("../../etc", 1, 1, "x"), "___.._etc/Season 01/___.._etc S01E01 - x"},
        {"bare punktum", program(".."), "uten tittel/uten tittel"},
    };
    // The table also checks three other things. Reserved characters in values turn into '_'. A
    // series named "../../etc" keeps no separator and so stays one folder inside the layout. A
    // title of only dots becomes "uten tittel". Each case goes through sti, so folder and name are
    // checked together.
    for (const auto& s : saker)
        EXPECT_EQ(sti(NavnFraRegel(mb, s.d)), QString::fromUtf8(s.forventet)) << s.hva;
}

// A custom rule uses braces for fields and '/' to split folders. A folder whose fields are all
// empty is dropped. Empty "()" and a dangling " - " are removed. A rule that leaves nothing falls
// back to the title. A leading '/' and ".." segments are dropped, and empty segments collapse. A
// backslash is an ordinary character that becomes '_', so it never splits a folder.
TEST(Navneregel, EgenRegel) {
    // Season 0 with episode 2. In the second case "Season {sesong}" has no value, so that whole
    // folder goes, and "S{sesong}" loses its "S" with the number, giving "Serie E02".
    Mediedata utenSesong = episode("Serie", 0, 2, "Tittel");
    const struct {
        const char* hva;
        const char* regel;
        Mediedata d;
        const char* forventet;
    } saker[] = {
        {"alle felt", "{kanal}/{serie} ({år})/{serie} S{sesong}E{episode} - {tittel} [{id}] {dato}",
         episode("Serie", 1, 2, "Tittel"),
         "VMT/Serie (2024)/Serie S01E02 - Tittel [MSUI12000124] 2024-03-01"},
        {"mappe uten verdi utelates", "{serie}/Season {sesong}/{serie} S{sesong}E{episode} - {tittel}",
         utenSesong, "Serie/Serie E02 - Tittel"},
        {"tomme parenteser og skille går", "{serie} ({år}) - {tittel}", program("Film"), "Film"},
        {"navn uten verdi blir tittelen", "{serie}/{sesong}", program("Film"), "Film"},
        {"absolutt sti", "/etc/{tittel}", program("passwd"), "etc/passwd"},
        {"opp og ut", "../../{tittel}", program("x"), "x"},
        {"tomme deler", "a//{tittel}", program("x"), "a/x"},
        {"omvendt skråstrek er et tegn, ingen mappe", "a\\{tittel}", program("x"), "a_x"},
        {"reserverte tegn i regelen", "{tittel} <>:\"|?*\\ x", program("T"), "T ________ x"},
        {"verdi med skråstrek og felt", "{tittel}", program("a/b/../{serie}"), "a_b_.._(serie)"},
        {"verdi med ..", "{serie}/{tittel}", episode("..", 1, 1, ".."), "MSUI12000124"},
        {"linjeskift blir blank, kontrolltegn _", "{tittel}",
         program(QStringLiteral("a\nb\x01"
                                "c")),
         "a b_c"},
        {"punktum og blank til slutt", "{tittel}", program("Hva nå.. "), "Hva nå"},
        {"ledende bindestrek", "{tittel}", program("-rf"), "_rf"},
    };
    // Values are cleaned more strictly than rule text. A '/' inside a value becomes '_' and braces
    // become parentheses, so a value never makes a folder or a field. A value of ".." leaves
    // nothing, and the id is used. A newline becomes a blank and other control characters become
    // '_'. Trailing dots and blanks go, and a leading '-' becomes '_'. The rule is read as UTF-8
    // because it holds "år".
    for (const auto& s : saker)
        EXPECT_EQ(sti(NavnFraRegel(QString::fromUtf8(s.regel), s.d)), QString::fromUtf8(s.forventet))
            << s.hva;
}

// 300 'ø' are 600 UTF-8 bytes. The folder must fit 255 bytes and the name MaksStammeBytes, cut
// only between whole characters. 119 'ø' are 238 bytes and 120 would be 240, so the assertions
// together hold only when MaksStammeBytes is 238 or 239.
TEST(Navneregel, LangeNavnKuttesPaaTegngrense) {
    const QString lang = QString(300, QChar(u'ø'));
    const RegelNavn r = NavnFraRegel(QStringLiteral("{tittel}/{tittel}"), program(lang));
    EXPECT_LE(r.mappe.toUtf8().size(), 255);
    // Room for what goes beside the file under its name.
    EXPECT_LE(r.navn.toUtf8().size(), MaksStammeBytes);
    EXPECT_EQ(r.navn, QString(119, QChar(u'ø')));
    // 200 ASCII bytes are followed by 14 emoji of 4 UTF-8 bytes and 2 UTF-16 units each, 256 bytes
    // in all. The cut lands inside the emoji run, and the last check makes sure the cut never
    // leaves the first half of a surrogate pair at the end.
    const QString emoji = QString(200, QChar(u'x')) + QString::fromUtf8("😀😀😀😀😀😀😀😀😀😀😀😀😀😀");
    const RegelNavn e = NavnFraRegel(QStringLiteral("{tittel}"), program(emoji));
    EXPECT_LE(e.navn.toUtf8().size(), MaksStammeBytes);
    EXPECT_FALSE(e.navn.back().isHighSurrogate());
}

// A single programme's data: an episode address makes an episode, with the
// documents' titles while the title on show is the one the analysis found.
TEST(Programdata, EpisodeadresseGirSesongOgEpisode) {
    // An episode page address: series slug, season 1, episode 3 and the id as its last segment.
    // ProgramMediedata reads these back as sesong, episode and id.
    const QString episodeside =
        QStringLiteral("https://tv.vmt.no/serie/dagsnytt/sesong/1/episode/3/DAGS24000103");
    // Each case sets the Program's document title and subtitle as a page gives them, and
    // tittelFelt as the title field shows it. The remaining fields are what ProgramMediedata must
    // return.
    const struct {
        const char* hva;
        QString adresse;
        QString dokumenttittel, undertittel;
        QString tittelFelt;
        QString serie, tittel, id;
        int sesong, episode;
    } saker[] = {
        {"episode med dokumentenes titler", episodeside, "Dagsnytt Åtte", "Episode 3", "Dagsnytt Åtte",
         "Dagsnytt Åtte", "Episode 3", "DAGS24000103", 1, 3},
        {"tittelen endret av brukeren", episodeside, "Dagsnytt Åtte", "Episode 3", "Min tittel",
         "Dagsnytt Åtte", "Min tittel", "DAGS24000103", 1, 3},
        {"uten dokumenter: tittelen er serien", episodeside, "", "", "Dagsnytt", "Dagsnytt", "Dagsnytt",
         "DAGS24000103", 1, 3},
        {"uten identifikator, med spørring",
         QStringLiteral("https://tv.vmt.no/serie/x/sesong/12/episode/105?t=3"), "X", "", "X", "X", "X", "",
         12, 105},
        {"program", QStringLiteral("https://tv.vmt.no/program/DNPR1"), "Film", "", "Film", "", "Film", "", 0,
         0},
        {"sesongside er ingen episode", QStringLiteral("https://tv.vmt.no/serie/x/sesong/1"), "X", "", "X",
         "", "X", "", 0, 0},
        {"uten noen tittel", episodeside, "", "", "", "", "", "", 0, 0},
    };
    // With documents, the series is the document title and the title is the subtitle, unless the
    // field's text differs from the document title ("Min tittel" then wins). Without documents,
    // the field text fills both. A query after the numbers still gives 12 and 105 but no id.
    // Programme and season pages give no series and 0/0. No title at all gives zeros even for an
    // episode address.
    for (const auto& s : saker) {
        Program p;
        p.adresse = s.adresse;
        p.tittel = s.dokumenttittel;
        p.dokumenttittel = s.dokumenttittel;
        p.undertittel = s.undertittel;
        // Sekunder must come out unchanged as sekunder. 42 is a marker checked in every case.
        p.Sekunder = 42;
        // ProgramMediedata gets both the analysed Program and the title field's text, so a title
        // the user edited takes part.
        const Mediedata d = ProgramMediedata(p, s.tittelFelt);
        EXPECT_EQ(d.serie, s.serie) << s.hva;
        EXPECT_EQ(d.tittel, s.tittel) << s.hva;
        EXPECT_EQ(d.id, s.id) << s.hva;
        EXPECT_EQ(d.sesong, s.sesong) << s.hva;
        EXPECT_EQ(d.episode, s.episode) << s.hva;
        EXPECT_EQ(d.adresse, s.adresse) << s.hva;
        EXPECT_EQ(d.sekunder, 42) << s.hva;
    }
}

// The elements under the root, by name; the root's name under "".
QMap<QString, QString> LesNfo(const QByteArray& xml, QMap<QString, QString>* attributter = nullptr) {
    // Maps each child element's name to its text. A repeated name keeps only its last text.
    QMap<QString, QString> felt;
    QXmlStreamReader r(xml);
    // dybde counts open elements: 1 is the root and 2 its children. Nothing deeper is collected.
    int dybde = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            ++dybde;
            if (dybde == 1) {
                felt[QString()] = r.name().toString();
            } else if (dybde == 2) {
                // Attributes are stored under "element@attribute", such as "uniqueid@type", and
                // only when a map was passed.
                const QString navn = r.name().toString();
                if (attributter)
                    for (const auto& a : r.attributes())
                        (*attributter)[navn + QLatin1Char('@') + a.name().toString()] = a.value().toString();
                // readElementText reads up to and including the element's end, so the loop never
                // sees that end element. The decrement that follows undoes the increment above and
                // keeps dybde right for the next sibling.
                felt[navn] = r.readElementText();
                --dybde;
            }
        } else if (r.isEndElement()) {
            // In practice only the root's end arrives here, since each child's end has already
            // been consumed.
            --dybde;
        }
    }
    // A parse error fails the calling test, but the fields read so far are still returned.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return felt;
}

// A missing or unreadable file gives an empty array, so a comparison with expected content fails
// rather than stopping the test.
QByteArray LesAlt(const QString& fil) {
    QFile f(fil);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every field of an episode, also text a parser must get back as it was.
TEST(Nfo, EpisodeLesesTilbakeFeltForFelt) {
    // The texts hold '&', angle brackets, quotes, a CDATA end marker, non-ASCII letters and an
    // emoji. The plot below holds a newline and a closing tag. Each must come back unchanged
    // through a real XML parser, so the writer has to escape them rather than paste them in.
    Mediedata d = episode(QStringLiteral("Fjord & <lys>"), 2, 5, QStringLiteral("\"Ære\" ]]> & æøå 😀"));
    d.beskrivelse = QStringLiteral("Linje 1\nLinje 2 </plot>");
    // 1790 s is 29.83 minutes, and runtime is expected as "30", so the minutes are rounded, not
    // cut down to 29.
    d.sekunder = 1790;
    const QByteArray xml = EpisodeNfo(d);
    // The declaration must be the very first bytes, with UTF-8 and standalone given.
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"))
        << xml.constData();
    QMap<QString, QString> attr;
    const auto f = LesNfo(xml, &attr);
    EXPECT_EQ(f.value(""), "episodedetails");
    EXPECT_EQ(f.value("title"), d.tittel);
    EXPECT_EQ(f.value("showtitle"), d.serie);
    EXPECT_EQ(f.value("season"), "2");
    EXPECT_EQ(f.value("episode"), "5");
    EXPECT_EQ(f.value("plot"), d.beskrivelse);
    EXPECT_EQ(f.value("aired"), "2024-03-01");
    EXPECT_EQ(f.value("runtime"), "30");
    EXPECT_EQ(f.value("studio"), "VMT");
    // The unique id carries the channel as its type attribute and is marked default.
    EXPECT_EQ(f.value("uniqueid"), "MSUI12000124");
    EXPECT_EQ(attr.value("uniqueid@type"), "VMT");
    EXPECT_EQ(attr.value("uniqueid@default"), "true");
}

// What the documents do not give is left out, not written empty or as 0.
TEST(Nfo, UkjentUtelates) {
    // Only series and title are set. Zero season and episode and empty texts must yield no
    // elements at all. QMap keeps its keys sorted, so the root's "" comes first in the list.
    Mediedata d;
    d.serie = QStringLiteral("Serie");
    d.tittel = QStringLiteral("T");
    const auto f = LesNfo(EpisodeNfo(d));
    EXPECT_EQ(f.keys(), (QStringList{"", "showtitle", "title"}));
    // The year comes from the date's first four characters: "1999" from "1999-05-01". With no
    // description and no length, neither plot nor runtime appears.
    const auto film = LesNfo(FilmNfo(program(QStringLiteral("Film"), QStringLiteral("1999-05-01"))));
    EXPECT_EQ(film.value(""), "movie");
    EXPECT_EQ(film.value("title"), "Film");
    EXPECT_EQ(film.value("premiered"), "1999-05-01");
    EXPECT_EQ(film.value("year"), "1999");
    EXPECT_FALSE(film.contains("plot"));
    EXPECT_FALSE(film.contains("runtime"));
}

// The files beside an episode in the series' layout, and the pictures: the
// first episode's picture becomes the series' poster; a later one leaves
// the series' files as they are.
TEST(Nfo, FilerBesideEpisoden) {
    // Builds a series layout, "Serie/Season 01", under a temporary root. The picture sits at the
    // root, outside the layout, so its copies are told apart from it by path.
    QTemporaryDir tmp;
    const QString sesong = tmp.path() + QStringLiteral("/Serie/Season 01");
    ASSERT_TRUE(QDir().mkpath(sesong));
    const QString fil = sesong + QStringLiteral("/Serie S01E02 - Tittel.mkv");
    const QString bilde = tmp.path() + QStringLiteral("/omslag.jpg");
    {
        // The picture's bytes are only compared, never interpreted. The block closes the file
        // before anything reads it.
        QFile b(bilde);
        ASSERT_TRUE(b.open(QIODevice::WriteOnly));
        b.write("\xFF\xD8\xFFbilde");
    }
    QStringList feil;
    // true goes with the series-folder layout here; the long-title test passes false for a file
    // directly in a folder. Errors are appended to feil, which is not cleared between the three
    // calls, so the final isEmpty covers them all.
    SkrivBibliotekfiler(fil, true, episode("Serie", 1, 2, "Tittel"), bilde, feil);
    EXPECT_TRUE(feil.isEmpty()) << feil.join(" ").toStdString();
    // The episode's .nfo takes the saved file's stem. season.nfo goes in the season folder, and
    // tvshow.nfo goes one level up, in the series folder.
    EXPECT_EQ(LesNfo(LesAlt(sesong + "/Serie S01E02 - Tittel.nfo")).value("title"), "Tittel");
    const auto s = LesNfo(LesAlt(sesong + "/season.nfo"));
    EXPECT_EQ(s.value(""), "season");
    EXPECT_EQ(s.value("seasonnumber"), "1");
    const auto t = LesNfo(LesAlt(tmp.path() + "/Serie/tvshow.nfo"));
    EXPECT_EQ(t.value(""), "tvshow");
    EXPECT_EQ(t.value("title"), "Serie");
    EXPECT_EQ(t.value("studio"), "VMT");
    // The picture is copied as "<stem>-thumb.jpg" beside the file and as poster.jpg in the series
    // folder.
    EXPECT_EQ(LesAlt(sesong + "/Serie S01E02 - Tittel-thumb.jpg"), LesAlt(bilde));
    EXPECT_EQ(LesAlt(tmp.path() + "/Serie/poster.jpg"), LesAlt(bilde));

    // The next episode gets new picture contents. Its thumb must carry them, while poster.jpg
    // keeps the first episode's bytes.
    QFile b(bilde);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write("\xFF\xD8\xFFannet");
    b.close();
    SkrivBibliotekfiler(sesong + "/Serie S01E03 - Neste.mkv", true, episode("Serie", 1, 3, "Neste"), bilde,
                        feil);
    EXPECT_EQ(LesAlt(tmp.path() + "/Serie/poster.jpg"), QByteArray("\xFF\xD8\xFFbilde"));
    EXPECT_EQ(LesAlt(sesong + "/Serie S01E03 - Neste-thumb.jpg"), QByteArray("\xFF\xD8\xFFannet"));

    // Without a picture: no picture files, and the rest as before.
    SkrivBibliotekfiler(sesong + "/Serie S01E04.mkv", true, episode("Serie", 1, 4, ""), QString(), feil);
    EXPECT_FALSE(QFile::exists(sesong + "/Serie S01E04-thumb.jpg"));
    EXPECT_TRUE(QFile::exists(sesong + "/Serie S01E04.nfo"));
    EXPECT_TRUE(feil.isEmpty());
}

// A title of 300 bytes: the saved file's name leaves room for the files
// beside it, and each of them is written (none left out for its name).
TEST(Nfo, LangTittelGirAlleFilerBesideFilen) {
    // 150 'ø' are 300 UTF-8 bytes, more than one name allows even before ".nfo" or "-thumb.jpg" is
    // added.
    QTemporaryDir tmp;
    const QString bilde = tmp.path() + QStringLiteral("/omslag.jpg");
    {
        QFile b(bilde);
        ASSERT_TRUE(b.open(QIODevice::WriteOnly));
        b.write("\xFF\xD8\xFFbilde");
    }
    const QString tittel = QString(150, QChar(u'ø'));
    // Both kinds write into the same folder; only the episode case checks for a thumb.
    for (const bool episoden : {true, false}) {
        SCOPED_TRACE(episoden ? "episode" : "program");
        // Sluttnavn shortens the name for this folder and extension. false is passed as its last
        // argument in both runs.
        const QString fil = Sluttnavn(tmp.path(), tittel, QStringLiteral(".mkv"), false);
        QStringList feil;
        SkrivBibliotekfiler(fil, false, episoden ? episode("Serie", 1, 2, tittel) : program(tittel), bilde,
                            feil);
        EXPECT_TRUE(feil.isEmpty()) << feil.join(" ").toStdString();
        // Strips ".mkv", 4 characters, to get the stem that the side files share.
        const QString stamme = fil.left(fil.size() - 4);
        EXPECT_TRUE(QFile::exists(stamme + ".nfo"));
        if (episoden) EXPECT_EQ(LesAlt(stamme + "-thumb.jpg"), LesAlt(bilde));
        // Every name in the folder, the side files included, must stay within 255 UTF-8 bytes.
        for (const QString& n : QDir(tmp.path()).entryList(QDir::Files))
            EXPECT_LE(n.toUtf8().size(), 255) << n.toStdString();
    }
}

// The Matroska tags: one tag per target level, only the values there are.
TEST(Merker, MatroskaMaal) {
    // The title holds '&' to check escaping in the tags document, and the address is expected back
    // under URL.
    Mediedata d = episode("Serie", 1, 2, "Tittel & co");
    d.adresse = QStringLiteral("https://tv.vmt.no/serie/serie/sesong/1/episode/2");
    // Reads the tags as a stream, keeping the last TargetTypeValue and Name met, and stores each
    // String under "target/name". This relies on each tag's target coming before its values and
    // each Name before its String.
    QXmlStreamReader r(MatroskaMerker(d));
    QMap<QString, QString> ut; // "50/TITLE" -> value
    QString maal, navn;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement()) continue;
        if (r.name() == QLatin1String("TargetTypeValue"))
            maal = r.readElementText();
        else if (r.name() == QLatin1String("Name"))
            navn = r.readElementText();
        else if (r.name() == QLatin1String("String"))
            ut[maal + "/" + navn] = r.readElementText();
    }
    // 70 carries the series title, 60 the season as PART_NUMBER, and 50 the episode's fields.
    // DESCRIPTION is absent because beskrivelse is empty.
    EXPECT_FALSE(r.hasError());
    EXPECT_EQ(ut.value("70/TITLE"), "Serie");
    EXPECT_EQ(ut.value("60/PART_NUMBER"), "1");
    EXPECT_EQ(ut.value("50/TITLE"), "Tittel & co");
    EXPECT_EQ(ut.value("50/PART_NUMBER"), "2");
    EXPECT_EQ(ut.value("50/DATE_RELEASED"), "2024-03-01");
    EXPECT_EQ(ut.value("50/PUBLISHER"), "VMT");
    EXPECT_EQ(ut.value("50/URL"), d.adresse);
    EXPECT_FALSE(ut.contains("50/DESCRIPTION"));
    // An empty Mediedata gives no document at all, not an empty one.
    EXPECT_TRUE(MatroskaMerker(Mediedata{}).isEmpty());
    // A programme: one tag at 50, no season or collection.
    const QByteArray film = MatroskaMerker(program("Film"));
    EXPECT_TRUE(film.contains("<TargetTypeValue>50</TargetTypeValue>"));
    EXPECT_FALSE(film.contains("<TargetTypeValue>60</TargetTypeValue>"));
    EXPECT_FALSE(film.contains("<TargetTypeValue>70</TargetTypeValue>"));
}

// to8Bit(true) yields UTF-8, so non-ASCII titles compare equal to the QString literals.
QString q(const TagLib::String& s) {
    return QString::fromStdString(s.to8Bit(true));
}

// Title, album = series, track = episode, disc = season, date and comment,
// read back by TagLib from an MP3 and an M4A file; unknown values stay out.
TEST(Merker, LydfilerMedTagLib) {
    // The shared test media must be ready. The MP3 is copied, so the original is never tagged.
    ASSERT_TRUE(Testmedier::hent().klar);
    QTemporaryDir tmp;
    const QString mp3 = tmp.path() + "/e.mp3";
    ASSERT_TRUE(QFile::copy(Testmedier::hent().medier + "/episode.mp3", mp3));
    // The copy is made readable and writable by its owner before tags go into it.
    QFile::setPermissions(mp3, QFile::ReadOwner | QFile::WriteOwner);
    Mediedata d = episode("Serie æ", 3, 7, "Tittel ø");
    d.beskrivelse = QStringLiteral("Om episoden");
    // The false return case is checked at the end, with a path that does not exist.
    ASSERT_TRUE(SkrivLydmerker(mp3, d));
    {
        // The block closes the MPEG file before the M4A part begins.
        TagLib::MPEG::File f(QFile::encodeName(mp3).constData());
        TagLib::ID3v2::Tag* t = f.ID3v2Tag();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(q(t->title()), "Tittel ø");
        EXPECT_EQ(q(t->album()), "Serie æ");
        EXPECT_EQ(t->track(), 7u);
        EXPECT_EQ(q(t->comment()), "Om episoden");
        // Season and date are read back from the property map as DISCNUMBER and DATE.
        const TagLib::PropertyMap p = t->properties();
        EXPECT_EQ(q(p["DISCNUMBER"].toString()), "3");
        EXPECT_EQ(q(p["DATE"].toString()), "2024-03-01");
    }

    // The episode as an M4A file without tags of its own, then the tags.
    const QString m4a = tmp.path() + "/e.m4a";
    // ffmpeg makes a one-second AAC file with no video and with the source's metadata dropped. Any
    // tag read back must therefore come from SkrivLydmerker. The wait allows 60 s.
    QProcess ff;
    ff.start(QStringLiteral("ffmpeg"), {"-v", "error", "-i", Testmedier::hent().medier + "/episode.mp3",
                                        "-vn", "-map_metadata", "-1", "-c:a", "aac", "-t", "1", m4a});
    ASSERT_TRUE(ff.waitForFinished(60000));
    ASSERT_TRUE(QFile::exists(m4a));
    // With season 0 and no date, neither the disk item nor the date item may be written.
    Mediedata utenSesong = d;
    utenSesong.sesong = 0;
    utenSesong.dato.clear();
    ASSERT_TRUE(SkrivLydmerker(m4a, utenSesong));
    TagLib::MP4::File f(QFile::encodeName(m4a).constData());
    ASSERT_TRUE(f.isValid());
    EXPECT_EQ(q(f.tag()->title()), "Tittel ø");
    EXPECT_EQ(q(f.tag()->album()), "Serie æ");
    EXPECT_EQ(f.tag()->track(), 7u);
    EXPECT_FALSE(f.tag()->contains("disk"));
    EXPECT_FALSE(f.tag()->contains("\251day"));
    // A file that does not exist makes SkrivLydmerker return false.
    EXPECT_FALSE(SkrivLydmerker(tmp.path() + "/finnes-ikke.mp3", d));
}

} // namespace
