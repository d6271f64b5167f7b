#include "chapters/Kapitler.h"

#include "chapters/Tid.h"
#include "web/Kutt.h"
#include "web/Soker.h"
#include "web/Tekst.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace vmt {

namespace {

// The chapter list of one source, as UTF-8 lines.
class Kapitler {
  public:
    // time: ASCII from the document; tittel: UTF-8. The file's lines are
    // written as they come, so a long list costs one growing buffer.
    void LeggTil(const QByteArray& tid, const QByteArray& tittel) {
        ++m_antall;
        char nn[16];
        const int n = std::snprintf(nn, sizeof nn, "%02d", m_antall);
        const QByteArrayView nummer(nn, n);
        m_tekst.append("CHAPTER").append(nummer).append('=').append(tid).append("\r\n");
        m_tekst.append("CHAPTER").append(nummer).append("NAME=").append(tittel).append("\r\n");
    }
    void LeggTil(const QByteArray& tid, const QString& tittel) { LeggTil(tid, tittel.toUtf8()); }
    bool tom() const { return m_antall == 0; }
    // The lines, each ended by CR LF.
    const QByteArray& tekst() const { return m_tekst; }

  private:
    int m_antall = 0;
    QByteArray m_tekst;
};

// One run of the step: the documents, and the chapter file once a source has written it.
struct Kilder {
    const Steg& s;
    const QByteArray& side;
    const QByteArray& program;
    const QString& tittel;
    QString kapFilnavn;
};

void Debug(const Kilder& d, const QString& tekst) {
    d.s.debugLogg(tekst);
}

void Skriv(const QString& sti, const QByteArray& linjer) {
    static const QByteArray bom = "\xEF\xBB\xBF";
    QFile f(sti);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bom) != bom.size() ||
        f.write(linjer) != linjer.size() || !f.flush())
        throw Konverteringsfeil(QStringLiteral("Kan ikke opprette filen %1").arg(sti).toUtf8().toStdString());
}

// The first list that holds a chapter becomes the chapter file.
void Lagre(Kilder& d, const Kapitler& liste, int kilde) {
    if (liste.tom()) return;
    const QString sti = d.s.tempFil(QStringLiteral("temp-chapters%1.txt").arg(kilde));
    Skriv(sti, liste.tekst());
    d.kapFilnavn = sti;
    if (d.s.debug)
        Skriv(d.s.tempDir + u'/' + InnenforBytes(FjernUlovligeTegn(d.tittel), 255 - 4) +
                  QStringLiteral(".txt"),
              liste.tekst());
    d.s.logg(QStringLiteral("Kapitler ") + d.kapFilnavn + QStringLiteral(" lastet ned"));
}

QByteArray ToSiffer(qint64 n) {
    return NullFyll(n, 2).toLatin1();
}

// Source 1: the chapter menu of the page, seconds or a clock text.
void FraKapittelmeny(Kilder& d) {
    static const QByteArray merke = "data-ga-action=\"indexpoint\"";
    if (!d.side.contains(merke)) return;
    Debug(d, QStringLiteral("Debug: Laster HTML kapitler"));
    Kapitler liste;
    const QByteArrayView m = kutt::FraForste(d.side, "<ul class=\"menu-menu chapter-menu\">");
    // Positions in m; each marker is searched once from front to back, and a
    // title attribute shared by several entries is read once.
    Soker merker(m, merke), titler(m, "title=\""), blanke(m, " "), sitater(m, "\"");
    qsizetype forrigeTittel = -2;
    QByteArray tid;
    QString tittel;
    bool lesbar = false;
    for (qsizetype r = 0, i; (i = merker.neste(r)) >= 0;) {
        r = i + 1;
        const qsizetype t = titler.neste(r);
        if (t != forrigeTittel) {
            forrigeTittel = t;
            const qsizetype a = t < 0 ? -1 : t + 7;
            const qsizetype blank = a < 0 ? -1 : blanke.neste(a);
            QByteArray w = blank < 0 ? QByteArray() : m.sliced(a, blank - a).toByteArray();
            const qsizetype q = blank < 0 ? -1 : sitater.neste(blank + 1);
            const QByteArray navn = q < 0 ? QByteArray() : m.sliced(blank + 1, q - blank - 1).toByteArray();
            tittel = kutt::EnkleBlanke(DekodHtml(kutt::ErstattForste(navn, " (Spill av)", QByteArrayView())));
            lesbar = true;
            if (!w.contains(':')) {
                QByteArray brok = "000";
                const qsizetype punkt = w.indexOf('.');
                if (punkt >= 0) {
                    brok = w.mid(punkt + 1);
                    w = w.left(punkt);
                }
                const auto s = LesHeltall(w);
                lesbar = s.has_value();
                // Hours go on past a day; a negative value keeps its sign in
                // front, and the length check leaves it out later.
                if (s) tid = KlokkeTekst(qint64(*s) * 1000).chopped(4) + '.' + brok;
            } else {
                tid = w.contains('.') ? w : w + ".000";
            }
        }
        if (!lesbar) break; // the chapters read so far are still written
        liste.LeggTil(tid, tittel);
    }
    Lagre(d, liste, 1);
}

// An ISO 8601 start point ("PT1H2M3.25S") as hh:mm:ss.fff, at least three
// fraction digits. Anything else reads as far as it goes; missing parts are 0.
QByteArray IsoTid(const QByteArray& punkt) {
    qint64 timer = 0, minutter = 0, sekunder = 0;
    QByteArray brok;
    QByteArray tall;
    for (const char c : punkt) {
        if ((c >= '0' && c <= '9') || c == '.') {
            tall += c;
            continue;
        }
        const QByteArray hel = tall.left(tall.indexOf('.') < 0 ? tall.size() : tall.indexOf('.'));
        const qint64 verdi = LesHeltall(hel).value_or(0);
        if (c == 'H') timer = verdi;
        if (c == 'M') minutter = verdi;
        if (c == 'S') {
            sekunder = verdi;
            brok = tall.indexOf('.') < 0 ? QByteArray() : tall.mid(tall.indexOf('.') + 1);
        }
        tall.clear();
    }
    while (brok.size() < 3)
        brok += '0';
    // Fields past their usual range carry over: PT300S is five minutes.
    const qint64 totalt = timer * 3600 + minutter * 60 + sekunder;
    return ToSiffer(totalt / 3600) + ':' + ToSiffer(totalt / 60 % 60) + ':' + ToSiffer(totalt % 60) + '.' +
           brok;
}

// Sources 2 and 3: the index points of the programme document. Source 3 keeps
// its titles undecoded, as the document's own bytes.
void FraIndekspunkter(Kilder& d, int kilde) {
    const QByteArray merke = kilde == 2 ? "\"shortIndexPoints\":" : "\"indexPoints\":";
    if (!d.program.contains(merke) || !d.kapFilnavn.isEmpty()) return;
    Debug(d, kilde == 2 ? QStringLiteral("Debug: Laster ME (shortIndex) kapitler")
                        : QStringLiteral("Debug: Laster ME (index) kapitler"));
    Kapitler liste;
    const QByteArrayView fra = QByteArrayView(d.program).sliced(d.program.indexOf(merke));
    const qsizetype slutt = fra.indexOf("}]");
    QByteArrayView m = slutt < 0 ? fra.first(1) : fra.first(slutt + 2);
    static const QByteArray post = "{\"title\":\"";
    // Positions in m: every marker is searched once from front to back.
    Soker poster(m, post), titler(m, "title\":\""), startpunkter(m, "\"startPoint\":\"");
    for (qsizetype r = 0, i; (i = poster.neste(r)) >= 0;) {
        r = i + 1;
        const qsizetype ti = titler.neste(r);
        const QByteArrayView a = ti < 0 ? QByteArrayView() : m.sliced(ti + 8);
        const qsizetype sp = ti < 0 ? -1 : startpunkter.neste(ti + 8);
        const QByteArrayView etterStart = sp < 0 ? QByteArrayView() : m.sliced(sp + 14);
        const QByteArrayView tjue = etterStart.first(qMin<qsizetype>(20, etterStart.size()));
        const QByteArray tid = IsoTid(kutt::Foran(tjue, "\""));

        // The title: up to the first quote that is not escaped; an escaped
        // quote, and a pair of backslashes, become a quote.
        QByteArray t;
        bool avsluttet = false;
        for (qsizetype j = 0; j < a.size() && !avsluttet; ++j) {
            if (a[j] == '\\' && j + 1 < a.size() && a[j + 1] == '"') {
                t += "\\\\";
                ++j;
            } else if (a[j] == '"') {
                avsluttet = true;
            } else {
                t += a[j];
            }
        }
        if (!avsluttet) t.clear();
        t.replace("\\\\", "\"");
        t = kutt::EnkleBlanke(t);
        if (kilde == 2)
            liste.LeggTil(tid, DekodHtml(t));
        else
            liste.LeggTil(tid, t);
    }
    Lagre(d, liste, kilde);
}

// Source 4: a chapter list with whole seconds.
void FraKapittelliste(Kilder& d) {
    static const QByteArray merke = "\"chapters\":[";
    if (!d.side.contains(merke) || !d.kapFilnavn.isEmpty()) return;
    Debug(d, QStringLiteral("Debug: Laster kapitler 4"));
    QByteArray side = d.side;
    side.replace(
        "\\u003Ca class=\\u0022ch-title\\u0022 href=\\u0022#\\u0022 data-original-title=\\u0022\\u0022 "
        "title=\\u0022\\u0022 style=\\u0022cursor: wait;\\u0022\\u003E",
        QByteArray());
    Kapitler liste;
    const QByteArrayView m = QByteArrayView(side).sliced(side.indexOf(merke));
    // Positions in m: every marker is searched once from front to back.
    Soker medSitat(m, "{\"title\":\""), poster(m, "{\"title\":"), tidslinjer(m, "\"timeline\":"),
        komma(m, ","), sitat(m, "\"");
    for (qsizetype r = 0, i; medSitat.neste(r) >= 0 && (i = poster.neste(r)) >= 0;) {
        r = i + 1;
        const qsizetype a = std::min(r + 9, m.size()); // the rest a starts here
        const qsizetype tl = tidslinjer.neste(a);
        const qsizetype ke = tl < 0 ? -1 : komma.neste(tl + 11);
        const qint64 s = Heltall(ke < 0 ? QByteArray() : m.sliced(tl + 11, ke - tl - 11).toByteArray());

        const qsizetype q = sitat.neste(a);
        QByteArray navn = q < 0 ? QByteArray() : m.sliced(a, q - a).toByteArray();
        navn.replace("\\u003C\\/a\\u003E", QByteArray());
        liste.LeggTil(KlokkeTekst(s * 1000), kutt::EnkleBlanke(DekodHtml(navn)));
    }
    Lagre(d, liste, 4);
}

// Source 5: the chapter selector of the page, times such as 1h2m3s.
void FraKapittelvelger(Kilder& d) {
    static const QByteArray merke = "<div id=\"indexPoints\" class=";
    if (!d.side.contains(merke) || !d.kapFilnavn.isEmpty()) return;
    Debug(d, QStringLiteral("Debug: Laster kapitler 5"));
    const QByteArrayView fra = QByteArrayView(d.side).sliced(d.side.indexOf(merke));
    const qsizetype slutt = fra.indexOf("<option>Kapitler</option>");
    QByteArrayView m = slutt < 0 ? QByteArrayView() : fra.first(slutt + 1);
    Kapitler liste;
    for (qsizetype i; (i = m.indexOf("title=")) >= 0;) {
        m = m.sliced(i + 1);
        const QByteArrayView a = kutt::EtterEllerTomV(m, "\"");
        QByteArray w = kutt::Foran(a, " ");
        w = kutt::ErstattForste(w, "h", ":");
        w = kutt::ErstattForste(w, "m", ":");
        w = kutt::ErstattForste(w, "s", "");
        if (w.contains('.')) w = w.left(w.indexOf('.'));
        if ((w.contains(':') && w.lastIndexOf(':') == w.size() - 2) || (!w.contains(':') && w.size() == 1))
            w.insert(w.size() - 1, '0');
        if (w.indexOf(':') == 1) w.prepend('0');
        if (w.size() >= 5 && w[4] == ':') w.insert(3, '0');
        if (w.size() == 5) w.prepend("00:");
        if (w.size() == 2) w.prepend("00:00:");
        QByteArray navn = kutt::EtterEllerTom(kutt::Foran(a, "\""), " ");
        navn.replace("\\u003C\\/a\\u003E", QByteArray());
        liste.LeggTil(w + ".000", kutt::EnkleBlanke(DekodHtml(navn)));
    }
    Lagre(d, liste, 5);
}

// Source 6: index points in the page's data, ISO 8601 start points.
void FraSidedata(Kilder& d) {
    static const QByteArray merke = ",\"indexPoints\":[{";
    if (!d.side.contains(merke) || !d.kapFilnavn.isEmpty()) return;
    Debug(d, QStringLiteral("Debug: Laster kapitler 6"));
    QByteArray m = d.side.mid(d.side.indexOf(merke));
    const qsizetype medier = m.indexOf("mediaAssetsOnDemand");
    if (medier >= 0) m = m.left(medier + 1 + 1024);
    const qsizetype spilleliste = m.indexOf("\"playlist\":");
    if (spilleliste >= 0) m = m.left(spilleliste + 1);
    m.replace("\\\"", "''");
    Kapitler liste;
    // The rest of m starts at r. Every marker is searched once from front to
    // back, and a start point shared by several titles is read once.
    Soker startMerke(m, "\"startPoint\""), tittelMerke(m, "\"title\":"), punktMerke(m, "\"startPoint\":\""),
        punktSlutt(m, "\""), navnSlutt(m, "\"");
    qsizetype r = 0, punktPos = -2;
    QByteArray tid;
    for (qsizetype i; startMerke.neste(r) >= 0 && (i = tittelMerke.neste(r)) >= 0;) {
        r = std::min(i + 9, m.size());
        const QByteArrayView rest = QByteArrayView(m).sliced(r);
        const qsizetype p = punktMerke.neste(r);
        if (p != punktPos || punktPos == -2) {
            // The start point: after the marker, less its first character (the "P").
            const qsizetype a = p < 0 ? -1 : p + 15;
            const qsizetype b = a >= 0 && a < m.size() ? punktSlutt.neste(a) : -1;
            tid = KlokkeTekst(MillisFraVarighet(b < 0 ? QByteArray() : m.mid(a, b - a)));
            punktPos = p;
        }
        if (tid == "00:00:00.000") continue;
        const qsizetype q = navnSlutt.neste(r);
        QByteArray navn = q < 0 ? QByteArray() : rest.first(q - r).toByteArray();
        navn.replace("\\u003C\\/a\\u003E", QByteArray());
        navn.replace("''", "\"");
        liste.LeggTil(tid, kutt::EnkleBlanke(DekodHtml(navn)));
    }
    Lagre(d, liste, 6);
}

} // namespace

QString KapittelSteg(const Steg& s, const QByteArray& side, const QByteArray& programDokument,
                     const QString& arbeidstittel) {
    Kilder d{s, side, programDokument, arbeidstittel, QString()};
    FraKapittelmeny(d);
    FraIndekspunkter(d, 2);
    FraIndekspunkter(d, 3);
    FraKapittelliste(d);
    FraKapittelvelger(d);
    FraSidedata(d);
    return d.kapFilnavn;
}

QString LagreKapittelliste(const Steg& s, const QString& arbeidstittel,
                           const QList<QPair<QByteArray, QString>>& kapitler, int kilde) {
    static const QByteArray ingen;
    Kilder d{s, ingen, ingen, arbeidstittel, QString()};
    Kapitler liste;
    for (const auto& [tid, tittel] : kapitler)
        liste.LeggTil(tid, kutt::EnkleBlanke(tittel));
    Lagre(d, liste, kilde);
    return d.kapFilnavn;
}

QStringList KapitlerInnenfor(const QStringList& linjer, qint64 lengdeMs, QStringList& utelatt) {
    struct Kapittel {
        qint64 ms; // its start; a time that is no clock text keeps the place after the one before
        QString tid, tittel;
    };
    std::vector<Kapittel> kept;
    kept.reserve(size_t(linjer.size() / 2 + 1));
    qint64 forrige = -1;
    for (qsizetype i = 0; i < linjer.size(); i += 2) {
        const QString& tidLinje = linjer[i];
        const QString navnLinje = i + 1 < linjer.size() ? linjer[i + 1] : QString();
        const qsizetype er = tidLinje.indexOf(QLatin1Char('='));
        const QString tid = er < 0 ? QString() : tidLinje.mid(er + 1);
        const qsizetype navn = navnLinje.indexOf(QLatin1String("NAME="));
        const QString tittel = navn < 0 ? QString() : navnLinje.mid(navn + 5);
        const auto ms = MillisFraKlokke(tid.toLatin1());
        if (ms && (*ms < 0 || (lengdeMs > 0 && *ms >= lengdeMs))) {
            const QString lengde =
                lengdeMs > 0 && *ms >= 0
                    ? QStringLiteral(" (lengde %1)").arg(QString::fromLatin1(KlokkeTekst(lengdeMs)))
                    : QString();
            utelatt << QStringLiteral(
                           "Info: Kapittel %1 (%2) ved %3 ligger utenfor programmet%4 og er utelatt")
                           .arg(QString::number(i / 2 + 1), tittel, tid, lengde);
            continue;
        }
        if (ms) forrige = *ms;
        kept.push_back(Kapittel{forrige, tid, tittel});
    }
    // In time order, whatever order the document listed them in: a chapter
    // before the one above it would otherwise be dropped by the tools.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Kapittel& a, const Kapittel& b) { return a.ms < b.ms; });
    QStringList ut;
    ut.reserve(qsizetype(kept.size()) * 2);
    int nummer = 0;
    for (const Kapittel& k : kept) {
        const QString nn = NullFyll(++nummer, 2);
        ut << QStringLiteral("CHAPTER") + nn + QLatin1Char('=') + k.tid
           << QStringLiteral("CHAPTER") + nn + QStringLiteral("NAME=") + k.tittel;
    }
    return ut;
}

void AvgrensKapitler(const Steg& s, QString& kapFilnavn, qint64 sekunder) {
    if (kapFilnavn.isEmpty()) return;
    QFile f(kapFilnavn);
    if (!f.open(QIODevice::ReadOnly)) return;
    QByteArray innhold = f.readAll();
    f.close();
    if (innhold.startsWith("\xEF\xBB\xBF")) innhold.remove(0, 3);
    QStringList linjer = QString::fromUtf8(innhold).split(QStringLiteral("\r\n"));
    if (!linjer.isEmpty() && linjer.last().isEmpty()) linjer.removeLast();

    QStringList utelatt;
    const QStringList innenfor =
        KapitlerInnenfor(linjer, sekunder > 0 && sekunder < (qint64(1) << 40) ? sekunder * 1000 : 0, utelatt);
    if (utelatt.isEmpty() && innenfor == linjer) return; // the file stays as the source wrote it
    for (const QString& linje : utelatt)
        s.logg(linje);
    if (innenfor.isEmpty()) {
        QFile::remove(kapFilnavn);
        kapFilnavn.clear();
        return;
    }
    QByteArray tekst;
    for (const QString& l : innenfor)
        tekst += l.toUtf8() + "\r\n";
    Skriv(kapFilnavn, tekst);
}

} // namespace vmt
