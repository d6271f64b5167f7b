/*
 * Reads and writes the program's settings as an INI-style profile that follows Windows profile
 * file rules. Profil holds the file as verbatim lines and finds sections and keys
 * case-insensitively through an index built on demand. It replaces or inserts only the lines it
 * writes, so everything else is saved back unchanged. LesOppsett reads either an old file beside
 * the program or the one in the config folder, falling back field by field to the given defaults.
 * LagreOppsett writes some keys on every save and others only once they differ from their default
 * or already exist, then saves through QSaveFile.
 */
#include "settings/Innstillinger.h"

#include "platform/Egenfil.h"
#include "web/Tekst.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <utility>

namespace vmt {

namespace {

const QString kSti = QStringLiteral("Sti");
const QString kValg = QStringLiteral("Valg");
const QString kPos = QStringLiteral("Pos");

// Longest string a profile read returns (a 2048-character buffer with its terminator).
constexpr int kMaksStreng = 2047;

// Only spaces and tabs count as blanks; a stray carriage return or other whitespace stays in the
// value.
QStringView trimBlanke(QStringView s) {
    while (!s.isEmpty() && (s.front() == u' ' || s.front() == u'\t'))
        s = s.sliced(1);
    while (!s.isEmpty() && (s.back() == u' ' || s.back() == u'\t'))
        s.chop(1);
    return s;
}

// A profile file as a list of lines, each kept verbatim until its key is
// written, so comments and unknown entries survive a save.
class Profil {
  public:
    // False only when the file exists but cannot be read.
    bool les(const QString& fil) {
        QFile f(fil);
        // A missing file reads as empty, so a first save starts from no lines.
        if (!f.exists()) return true;
        if (!f.open(QIODevice::ReadOnly)) return false;
        QByteArray data = f.readAll();
        // The byte order mark is remembered and written back by tekst().
        if (data.startsWith("\xEF\xBB\xBF")) {
            m_bom = true;
            data.remove(0, 3);
        }
        // Older versions wrote the file in Windows-1252.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString tekst = utf8.decode(data);
        // Stateless decoding flags any invalid byte sequence, and then the raw bytes go to Win1252
        // instead.
        if (utf8.hasError()) tekst = Win1252(data);

        const qsizetype lf = tekst.indexOf(u'\n');
        // The first line ending decides the style of the whole saved file; when the file starts
        // with a bare newline (lf is 0), "\n" is kept.
        if (lf > 0 && tekst[lf - 1] == u'\r') m_linjeskift = QStringLiteral("\r\n");
        m_indeksert = false;
        m_linjer = tekst.split(u'\n');
        // split leaves an empty last entry after the final newline; dropping it stops each save
        // from adding a blank line.
        if (!m_linjer.isEmpty() && m_linjer.back().isEmpty()) m_linjer.removeLast();
        for (QString& l : m_linjer)
            if (l.endsWith(u'\r')) l.chop(1);
        return true;
    }

    std::optional<QString> verdi(const QString& seksjon, const QString& nokkel) const {
        const qsizetype l = finnNokkel(seksjon, nokkel);
        if (l < 0) return std::nullopt;
        const QStringView linje = m_linjer[l];
        // finnNokkel only indexes lines that nokkelIi accepted, so an '=' is there and the slice
        // starts right after the first one.
        QStringView v = trimBlanke(linje.sliced(linje.indexOf(u'=') + 1));
        // A value in matching quotes loses them, as in Windows profile reads.
        if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
            v = v.sliced(1, v.size() - 2);
        // Example: Ut = "C:\Video" gives C:\Video; a value longer than 2047 characters is cut to
        // that length.
        return v.left(kMaksStreng).toString();
    }

    void skriv(const QString& seksjon, const QString& nokkel, const QString& verdi) {
        const qsizetype l = finnNokkel(seksjon, nokkel);
        if (l >= 0) {
            // No line moves, so the index stays valid. The key keeps its spelling from the file,
            // but its indent and the blanks around '=' are dropped.
            m_linjer[l] = nokkelIi(m_linjer[l])->toString() + u'=' + verdi;
            return;
        }
        const qsizetype s = finnSeksjon(seksjon);
        if (s < 0) {
            // A missing section is appended at the end of the file together with its first key.
            m_linjer << u'[' + seksjon + u']' << nokkel + u'=' + verdi;
            m_indeksert = false;
            return;
        }
        // A new key goes after the section's last non-blank line.
        qsizetype etter = s;
        // Trailing blank lines stay after the new key, keeping a gap before the next section.
        for (qsizetype i = s + 1; i < m_linjer.size() && !seksjonIi(m_linjer[i]); ++i)
            if (!trimBlanke(m_linjer[i]).isEmpty()) etter = i;
        m_linjer.insert(etter + 1, nokkel + u'=' + verdi);
        m_indeksert = false;
    }

    QByteArray tekst() const {
        QString t;
        for (const QString& l : m_linjer)
            t += l + m_linjeskift;
        return (m_bom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + t.toUtf8();
    }

  private:
    static std::optional<QStringView> seksjonIi(QStringView linje) {
        const QStringView t = trimBlanke(linje);
        if (!t.startsWith(u'[')) return std::nullopt;
        const qsizetype slutt = t.indexOf(u']');
        // A header without ']' takes the rest of the line as its name, e.g. "[Sti" gives Sti.
        return trimBlanke(slutt < 0 ? t.sliced(1) : t.sliced(1, slutt - 1));
    }

    static std::optional<QStringView> nokkelIi(QStringView linje) {
        const QStringView t = trimBlanke(linje);
        if (t.startsWith(u';') || t.startsWith(u'[')) return std::nullopt;
        const qsizetype lik = t.indexOf(u'=');
        // A line with no '=' or starting with '=' is not a key, and lines starting with ';' are
        // comments.
        if (lik <= 0) return std::nullopt;
        return trimBlanke(t.first(lik));
    }

    // The first section of that name wins, as with Windows profile files.
    qsizetype finnSeksjon(const QString& seksjon) const {
        indekser();
        return m_seksjoner.value(seksjon.toCaseFolded(), -1);
    }

    qsizetype finnNokkel(const QString& seksjon, const QString& nokkel) const {
        indekser();
        // A newline joins section and key, because no name read from a single line can contain
        // one.
        return m_nokler.value(seksjon.toCaseFolded() + u'\n' + nokkel.toCaseFolded(), -1);
    }

    // One pass over the lines finds every section and key, instead of one
    // pass per key asked for. Rebuilt after a line is added.
    void indekser() const {
        if (m_indeksert) return;
        m_seksjoner.clear();
        m_nokler.clear();
        QString seksjon;
        bool forste = false; // in the first section of its name
        for (qsizetype i = 0; i < m_linjer.size(); ++i) {
            if (const auto s = seksjonIi(m_linjer[i])) {
                seksjon = s->toString().toCaseFolded();
                forste = !m_seksjoner.contains(seksjon);
                if (forste) m_seksjoner.insert(seksjon, i);
                continue;
            }
            // Keys in a later section of the same name, and lines before the first section, are
            // never indexed, so they are neither read nor overwritten.
            if (!forste) continue;
            if (const auto k = nokkelIi(m_linjer[i])) {
                const QString navn = seksjon + u'\n' + k->toString().toCaseFolded();
                // Within a section the first occurrence of a key wins; later duplicates stay
                // untouched.
                if (!m_nokler.contains(navn)) m_nokler.insert(navn, i);
            }
        }
        m_indeksert = true;
    }

    QStringList m_linjer;
    // mutable so the const lookups can build the index when first needed.
    mutable QHash<QString, qsizetype> m_seksjoner, m_nokler;
    mutable bool m_indeksert = false;
    QString m_linjeskift = QStringLiteral("\n");
    bool m_bom = false;
};

// An optional sign, then decimal digits or "$" and hexadecimal digits (up to
// eight, wrapping into the 32-bit range); a value of more than two characters
// beginning "0x" or "0X" is hexadecimal.
std::optional<int> heltall(QString s) {
    // Example: "0x1F" becomes "$1F" and reads as 31; "0x" alone stays decimal and fails on 'x'.
    if (s.size() > 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X')) s = u'$' + s.mid(2);
    QStringView t = s;
    bool negativ = false;
    if (!t.isEmpty() && (t.front() == u'+' || t.front() == u'-')) {
        negativ = t.front() == u'-';
        t = t.sliced(1);
    }
    const bool hex = t.startsWith(u'$');
    if (hex) t = t.sliced(1);
    if (t.isEmpty()) return std::nullopt;
    qint64 verdi = 0;
    for (const QChar c : t) {
        const char16_t u = c.unicode();
        int d = -1;
        if (u >= '0' && u <= '9')
            d = u - '0';
        else if (hex && u >= 'a' && u <= 'f')
            d = u - 'a' + 10;
        else if (hex && u >= 'A' && u <= 'F')
            d = u - 'A' + 10;
        if (d < 0) return std::nullopt;
        verdi = verdi * (hex ? 16 : 10) + d;
        // Checked after every digit so the qint64 cannot overflow; the decimal limit is 2147483648
        // so that -2147483648 is allowed.
        if (verdi > (hex ? 0xFFFFFFFFLL : 2147483648LL)) return std::nullopt;
    }
    // Hex wraps into 32 bits, e.g. $FFFFFFFF gives -1, and a minus sign then negates it to 1.
    if (hex) verdi = static_cast<qint32>(static_cast<quint32>(verdi));
    if (negativ) verdi = -verdi;
    // Rejects a positive 2147483648, which only a minus sign makes valid.
    if (verdi > 2147483647LL || verdi < -2147483648LL) return std::nullopt;
    return static_cast<int>(verdi);
}

} // namespace

Oppsett::Oppsett() {
    for (int i = 0; i < AntallValg; ++i)
        valg[size_t(i)] = valgStandard(Valg(i));
}

QString StandardTempmappe(QString* avvist) {
    return QDir::toNativeSeparators(EgenTempmappe(QStringLiteral("vmt-strimhent"), avvist));
}

QString BruktTempmappe(const QString& lest) {
    if (lest.isEmpty()) return StandardTempmappe();
    // Example: a stored path equal to the temp folder itself, or to the default subfolder under
    // it, returns the freshly checked default; any other path is returned as read.
    const QString sti = QDir::cleanPath(QDir::fromNativeSeparators(lest));
    // The default saved by an earlier run is checked again as the default.
    if (sti == QDir::cleanPath(QDir::tempPath()) ||
        sti == QDir::cleanPath(QDir(QDir::tempPath()).filePath(QStringLiteral("vmt-strimhent"))))
        return StandardTempmappe();
    return lest;
}

QString innstillingsfil() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/VMT-strimhent.ini");
}

QString gammelInnstillingsfil(const QString& programSti) {
    const qsizetype skille = programSti.lastIndexOf(u'/');
    const qsizetype punkt = programSti.lastIndexOf(u'.');
    // The extension is replaced only when the last '.' comes after the last '/', e.g.
    // /opt/a.b/prog gives /opt/a.b/prog.ini.
    const QString stamme = punkt > skille ? programSti.left(punkt) : programSti;
    return stamme + QStringLiteral(".ini");
}

Oppsett LesOppsett(const QString& gammelFil, const QString& nyFil, const Oppsett& standard) {
    Profil p;
    // An old file beside the program takes precedence over the config file; a missing or
    // unreadable file gives all defaults.
    p.les(QFileInfo(gammelFil).isFile() ? gammelFil : nyFil);

    const auto streng = [&](const QString& s, const char* k, const QString& std) {
        return p.verdi(s, QString::fromUtf8(k)).value_or(std);
    };
    const auto tall = [&](const QString& s, const char* k, int std) {
        const auto v = p.verdi(s, QString::fromUtf8(k));
        // A value that is not an integer falls back to the default, not to 0.
        return v ? heltall(*v).value_or(std) : std;
    };

    Oppsett o = standard;
    o.ffmpeg = streng(kSti, "ffmpeg.exe", standard.ffmpeg);
    o.mkvpropedit = streng(kSti, "mkvpropedit.exe", standard.mkvpropedit);
    o.ut = streng(kSti, "Ut", standard.ut);
    o.temp = streng(kSti, "Temp", standard.temp);
    for (int i = 0; i < AntallValg; ++i) {
        const QString k = valgNokkel(Valg(i));
        const auto v = p.verdi(kValg, k);
        // The overwrite option is in the file only once it was turned on.
        const int std = standard.valg[i] && Valg(i) != Valg::OverskrivFiler ? 1 : 0;
        o.valg[i] = (v ? heltall(*v).value_or(std) : std) != 0;
    }
    if (const auto v = p.verdi(kValg, NokkelAlleLydspor)) o.spor.alleLydspor = heltall(*v).value_or(0) != 0;
    if (const auto v = p.verdi(kValg, NokkelForetrukketTeksting)) o.spor.teksting = TekstingFra(v->trimmed());
    if (const auto v = p.verdi(kValg, NokkelRaskNedlasting)) o.raskNedlasting = heltall(*v).value_or(0) != 0;
    if (const auto v = p.verdi(kValg, NokkelSamtidigeNedlastinger))
        o.samtidigeNedlastinger = std::clamp(heltall(*v).value_or(standard.samtidigeNedlastinger), 1, 16);
    if (const auto v = p.verdi(kValg, NokkelMaksBandbredde))
        o.maksBandbredde = std::clamp(heltall(*v).value_or(standard.maksBandbredde), 0, MaksBandbreddeGrense);
    if (const auto v = p.verdi(kValg, QStringLiteral("Filnavn"))) o.filnavn = v->trimmed();
    if (const auto v = p.verdi(kValg, NokkelOmslagIVideo)) o.omslagIVideo = heltall(*v).value_or(0) != 0;
    if (const auto v = p.verdi(kValg, NokkelNyeEpisoderVedOppstart))
        o.nyeEpisoderVedOppstart = heltall(*v).value_or(0) != 0;
    o.x = tall(kPos, "X", standard.x);
    o.y = tall(kPos, "Y", standard.y);
    o.b = tall(kPos, "B", standard.b);
    o.h = tall(kPos, "H", standard.h);
    return o;
}

bool LagreOppsett(const QString& fil, const Oppsett& o) {
    Profil p;
    // An unreadable file is left alone rather than replaced by one without its other lines.
    if (!p.les(fil)) return false;

    p.skriv(kSti, QStringLiteral("Ut"), o.ut);
    p.skriv(kSti, QStringLiteral("Temp"), o.temp);
    p.skriv(kSti, QStringLiteral("ffmpeg.exe"), o.ffmpeg);
    p.skriv(kSti, QStringLiteral("mkvpropedit.exe"), o.mkvpropedit);
    // These options are written on every save, whatever their value.
    for (const Valg v : {Valg::FjernKanal, Valg::LeggtilEpisode, Valg::RekodAAC, Valg::VisNedlastet,
                         Valg::UndertekstAutoPaa, Valg::ReplayGain, Valg::Debug, Valg::DebugFiler,
                         Valg::FfmpegHack1, Valg::FfmpegHack2, Valg::RaskHtmlSjekk})
        p.skriv(kValg, valgNokkel(v), o.valg[int(v)] ? QStringLiteral("1") : QStringLiteral("0"));
    // The track settings are written once they leave their defaults, so a file
    // that never had them keeps its lines as they were.
    if (o.spor.alleLydspor || p.verdi(kValg, NokkelAlleLydspor))
        p.skriv(kValg, NokkelAlleLydspor, o.spor.alleLydspor ? QStringLiteral("1") : QStringLiteral("0"));
    if (o.spor.teksting != ForetrukketTeksting::Tjenesten || p.verdi(kValg, NokkelForetrukketTeksting))
        p.skriv(kValg, NokkelForetrukketTeksting, TekstingTekst(o.spor.teksting));
    // Likewise the overwrite option.
    const QString overskriv = valgNokkel(Valg::OverskrivFiler);
    if (o.valg[int(Valg::OverskrivFiler)] || p.verdi(kValg, overskriv))
        p.skriv(kValg, overskriv,
                o.valg[int(Valg::OverskrivFiler)] ? QStringLiteral("1") : QStringLiteral("0"));
    if (o.raskNedlasting || p.verdi(kValg, NokkelRaskNedlasting))
        p.skriv(kValg, NokkelRaskNedlasting, o.raskNedlasting ? QStringLiteral("1") : QStringLiteral("0"));
    // Written when the value is not 6 or when the key is already in the file.
    if (o.samtidigeNedlastinger != 6 || p.verdi(kValg, NokkelSamtidigeNedlastinger))
        p.skriv(kValg, NokkelSamtidigeNedlastinger, QString::number(o.samtidigeNedlastinger));
    if (o.maksBandbredde != 0 || p.verdi(kValg, NokkelMaksBandbredde))
        p.skriv(kValg, NokkelMaksBandbredde, QString::number(o.maksBandbredde));
    if (!o.filnavn.isEmpty() || p.verdi(kValg, QStringLiteral("Filnavn")))
        p.skriv(kValg, QStringLiteral("Filnavn"), o.filnavn);
    for (const auto& [nokkel, pa] : {std::pair{NokkelOmslagIVideo, o.omslagIVideo},
                                     std::pair{NokkelNyeEpisoderVedOppstart, o.nyeEpisoderVedOppstart}})
        if (pa || p.verdi(kValg, nokkel))
            p.skriv(kValg, nokkel, pa ? QStringLiteral("1") : QStringLiteral("0"));
    p.skriv(kPos, QStringLiteral("X"), QString::number(o.x));
    p.skriv(kPos, QStringLiteral("Y"), QString::number(o.y));
    p.skriv(kPos, QStringLiteral("B"), QString::number(o.b));
    p.skriv(kPos, QStringLiteral("H"), QString::number(o.h));

    // mkpath creates the config folder on a first save; if it fails, the open below fails too.
    QDir().mkpath(QFileInfo(fil).absolutePath());
    // Written beside the target and renamed over it, so a failed write keeps the old file.
    QSaveFile f(fil);
    if (!f.open(QIODevice::WriteOnly)) return false;
    const QByteArray data = p.tekst();
    if (f.write(data) != data.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

} // namespace vmt
