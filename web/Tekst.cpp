#include "web/Tekst.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <array>
#include <bitset>
#include <memory>
#include <optional>
#include <utility>

namespace vmt {

namespace {

// Windows-1252 for 0x80-0x9F; the unassigned bytes keep their own value.
constexpr std::array<char16_t, 32> kTabell80 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The byte a character stands for in Windows-1252, if it has one.
std::optional<unsigned char> byteFor(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
    for (int i = 0; i < 32; ++i)
        if (kTabell80[i] == c) return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

struct Rad {
    const char16_t* fra;
    const char16_t* til;
};

// Applied in this order; rows 31-43 are UTF-8 bytes as read through Windows-1252.
const Rad kErstatninger[] = {
    {u"&#216;", u"Ø"},       {u"&#248;", u"ø"},       {u"&#230;", u"æ"},
    {u"&#229;", u"å"},       {u"&#197;", u"Å"},       {u"&#233;", u"é"},
    {u"&#246;", u"ö"},       {u"&aring;", u"å"},      {u"&Aring;", u"Å"},
    {u"&aelig;", u"æ"},      {u"&Aelig;", u"Æ"},      {u"&oslash;", u"ø"},
    {u"&Oslash;", u"Ø"},     {u"&auml;", u"ä"},       {u"&Auml;", u"Ä"},
    {u"&ouml;", u"ö"},       {u"&Ouml;", u"Ö"},       {u"&quot;", u"\""},
    {u"&#39;", u"'"},        {u"&lt;", u"<"},         {u"&gt;", u">"},
    {u"\\u00f8", u"ø"},      {u"\\u00d8", u"Ø"},      {u"\\u00e6", u"æ"},
    {u"\\u00e5", u"å"},      {u"\\u0026", u"&"},      {u"\\u00c5", u"Å"},
    {u"\\u2019", u"'"},      {u"\\u00ab", u"«"},      {u"\\u00bb", u"»"},
    {u"\u00C2\u00AB", u"«"}, {u"\u00C2\u00BB", u"»"}, {u"\u00C3\u2026", u"Å"},
    {u"\u00C3\u00B8", u"ø"}, {u"\u00C3\u00A5", u"å"}, {u"\u00C3\u00A6", u"æ"},
    {u"\u00C3\u00A0", u"à"}, {u"\u00C3\u00A9", u"é"}, {u"\u00E2\u20AC\u201C", u"-"},
    {u"\u00C3\u00BC", u"ü"}, {u"\u00C3\u00B6", u"ö"}, {u"\u00C3\u02DC", u"Ø"},
    {u"\u00C3\u2020", u"Æ"},
};
static_assert(std::size(kErstatninger) == 43);

int hexVerdi(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

// "&amp;", "&lt;", "&gt;", "&quot;" and numeric references. Any other
// ampersand, including a reference without digits, without the closing ";" or
// naming no valid character, makes the whole step fail.
std::optional<QString> standardEntiteter(const QString& t) {
    if (!t.contains(u'&')) return t;
    QString ut;
    ut.reserve(t.size());
    const qsizetype n = t.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = t[i];
        if (c != u'&') {
            ut += c;
            ++i;
            continue;
        }
        const QStringView rest = QStringView(t).mid(i);
        bool funnet = false;
        for (const auto& [navn, tegn] : {std::pair{u"&amp;", u'&'}, std::pair{u"&lt;", u'<'},
                                         std::pair{u"&gt;", u'>'}, std::pair{u"&quot;", u'"'}}) {
            const QStringView nv(navn);
            if (rest.startsWith(nv)) {
                ut += QChar(tegn);
                i += nv.size();
                funnet = true;
                break;
            }
        }
        if (funnet) continue;
        if (rest.size() < 2 || rest[1] != u'#') return std::nullopt;
        qsizetype j = i + 2;
        int grunntall = 10;
        if (j < n && (t[j] == u'x' || t[j] == u'X' || t[j] == u'$')) {
            grunntall = 16;
            ++j;
        }
        const qsizetype start = j;
        char32_t kode = 0;
        for (; j < n; ++j) {
            const int d = hexVerdi(t[j]);
            if (d < 0 || d >= grunntall) break;
            kode = kode * grunntall + d;
            if (kode > 0x10FFFF) return std::nullopt;
        }
        if (j == start || j >= n || t[j] != u';') return std::nullopt;
        if (kode == 0 || (kode >= 0xD800 && kode <= 0xDFFF)) return std::nullopt;
        ut += QString::fromUcs4(&kode, 1);
        i = j + 1;
    }
    return ut;
}

// Length of the continuation bytes a UTF-8 lead byte needs, and the allowed
// range of the first continuation byte (no overlong forms, no surrogates, nothing
// above U+10FFFF).
struct Ledebyte {
    int fortsettelser;
    unsigned char min, maks;
};
std::optional<Ledebyte> ledebyte(unsigned char b) {
    if (b >= 0xC2 && b <= 0xDF) return Ledebyte{1, 0x80, 0xBF};
    if (b == 0xE0) return Ledebyte{2, 0xA0, 0xBF};
    if (b == 0xED) return Ledebyte{2, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF) return Ledebyte{2, 0x80, 0xBF};
    if (b == 0xF0) return Ledebyte{3, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3) return Ledebyte{3, 0x80, 0xBF};
    if (b == 0xF4) return Ledebyte{3, 0x80, 0x8F};
    return std::nullopt;
}

// Letters that arrived as UTF-8 read through Windows-1252 ("Ã¤" for "ä"): every
// run that maps back to one complete, valid UTF-8 sequence becomes its character.
QString utf8Runer(const QString& t) {
    QString ut;
    const qsizetype n = t.size();
    qsizetype i = 0;
    bool endret = false;
    while (i < n) {
        const auto b0 = byteFor(t[i].unicode());
        const auto lede = b0 ? ledebyte(*b0) : std::nullopt;
        if (lede && i + lede->fortsettelser < n) {
            char32_t kode = *b0 & (lede->fortsettelser == 1 ? 0x1F : lede->fortsettelser == 2 ? 0x0F : 0x07);
            bool gyldig = true;
            for (int k = 1; k <= lede->fortsettelser && gyldig; ++k) {
                const auto b = byteFor(t[i + k].unicode());
                const unsigned char min = k == 1 ? lede->min : 0x80;
                const unsigned char maks = k == 1 ? lede->maks : 0xBF;
                gyldig = b && *b >= min && *b <= maks;
                if (gyldig) kode = (kode << 6) | (*b & 0x3F);
            }
            if (gyldig) {
                if (!endret) ut = t.left(i);
                endret = true;
                ut += QString::fromUcs4(&kode, 1);
                i += 1 + lede->fortsettelser;
                continue;
            }
        }
        if (endret) ut += t[i];
        ++i;
    }
    return endret ? ut : t;
}

// Every occurrence, left to right without re-scanning, in one pass that
// builds a new text: QString::replace moves the rest of the text again for
// every batch of matches, which grows with the square of a long text.
QString erstattAlle(const QString& t, const QString& fra, const QString& til) {
    qsizetype p = t.indexOf(fra);
    if (p < 0) return t;
    QString ut;
    ut.reserve(t.size());
    qsizetype start = 0;
    for (; p >= 0; p = t.indexOf(fra, start)) {
        ut += QStringView(t).sliced(start, p - start);
        ut += til;
        start = p + fra.size();
    }
    ut += QStringView(t).sliced(start);
    return ut;
}

} // namespace

QString Win1252(const QByteArray& bytes) {
    QString ut(bytes.size(), Qt::Uninitialized);
    QChar* d = ut.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *d++ = QChar(b >= 0x80 && b < 0xA0 ? kTabell80[b - 0x80] : char16_t(b));
    }
    return ut;
}

QByteArray TilWin1252(const QString& tekst) {
    QByteArray ut(tekst.size(), Qt::Uninitialized);
    char* d = ut.data();
    for (const QChar c : tekst)
        *d++ = static_cast<char>(byteFor(c.unicode()).value_or('?'));
    return ut;
}

QString DekodHtml(const QString& tekst) {
    // The table's texts are made once; a row whose first character is not in
    // the text has nothing to replace (most titles have no "&", "\" or letters
    // read wrongly), which keeps long lists of short titles cheap.
    static const auto tabell = [] {
        std::array<std::pair<QString, QString>, std::size(kErstatninger)> a;
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = {QString::fromUtf16(kErstatninger[i].fra), QString::fromUtf16(kErstatninger[i].til)};
        return a;
    }();
    // The rows' first characters, to pass over the whole table in one look
    // at the text when none of them occurs.
    static const auto forsteTegn = [] {
        auto b = std::make_unique<std::bitset<65536>>();
        for (const auto& rad : tabell)
            b->set(rad.first.front().unicode());
        return b;
    }();
    QString t = tekst;
    const bool noeATabellere =
        std::any_of(t.cbegin(), t.cend(), [](QChar c) { return forsteTegn->test(c.unicode()); });
    if (noeATabellere)
        for (const auto& [fra, til] : tabell)
            if (t.contains(fra.front())) t = erstattAlle(t, fra, til);

    if (auto dekodet = standardEntiteter(t)) t = std::move(*dekodet);

    // Every "\u" and the four characters after it (fewer at the end) become
    // "_", in one pass: a "_" cannot start a new escape with what follows, so
    // this is the same as replacing the first escape again and again. A
    // character outside the basic plane is one character, so its surrogate
    // pair is never cut in two.
    if (t.contains(QLatin1String("\\u"))) {
        QString ut;
        ut.reserve(t.size());
        const qsizetype n = t.size();
        for (qsizetype i = 0; i < n;) {
            if (t[i] == u'\\' && i + 1 < n && t[i + 1] == u'u') {
                i += 2;
                for (int k = 0; k < 4 && i < n; ++k)
                    i += (t[i].isHighSurrogate() && i + 1 < n && t[i + 1].isLowSurrogate()) ? 2 : 1;
                ut += u'_';
            } else {
                ut += t[i++];
            }
        }
        t = std::move(ut);
    }

    return utf8Runer(t);
}

QString FjernUlovligeTegn(const QString& tekst) {
    QString t = tekst;
    for (const char16_t c : {u'?', u'*', u'\\', u':', u'/'})
        t.replace(QChar(c), u'_');
    // Control characters (C0, DEL, C1) have no place in a file name either.
    for (QChar& c : t)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F)) c = u'_';
    return t;
}

QString TempFilnavn(const QString& tempDir, const QString& tittelTekst, const QString& suffiks) {
    QString tittel;
    for (const char32_t c : tittelTekst.toUcs4()) {
        const bool ascii = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        tittel += ascii ? QChar(char16_t(c)) : QChar(u'_');
    }
    // A file name holds 255 bytes: a long title (a description) is cut, so
    // the prefix, time stamp and suffix always fit.
    const qsizetype rom =
        255 - qsizetype(sizeof("Temp-VmtStr-yyyy-MM-dd hh-mm-ss.zzz--")) + 1 - suffiks.toUtf8().size();
    tittel.truncate(qMax<qsizetype>(rom, 0));
    const QString tid = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh-mm-ss.zzz"));
    QString navn = tempDir + QStringLiteral("/Temp-VmtStr-") + tid + u'-' + tittel + u'-' + suffiks;
    navn.replace(QStringLiteral("__"), QStringLiteral("_"));
    navn.replace(QStringLiteral("--"), QStringLiteral("-"));
    return navn;
}

QString InnenforBytes(const QString& tekst, qsizetype grense) {
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < tekst.size(); ++i) {
        const char16_t c = tekst[i].unicode();
        const bool par = QChar::isHighSurrogate(c) && i + 1 < tekst.size() &&
                         QChar::isLowSurrogate(tekst[i + 1].unicode());
        const int lengde = par ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (bytes + lengde > grense) return tekst.left(i);
        bytes += lengde;
        if (par) ++i;
    }
    return tekst;
}

int SisteForekomst(const QByteArray& needle, const QByteArray& haystack) {
    if (needle.isEmpty()) return int(haystack.size());
    return int(haystack.lastIndexOf(needle)) + 1;
}

int SisteForekomst(const QString& needle, const QString& haystack) {
    if (needle.isEmpty()) return int(haystack.size());
    return int(haystack.lastIndexOf(needle)) + 1;
}

bool SkrivLinjer(const QString& sti, const QByteArray& tekst) {
    QByteArray ut;
    ut.reserve(tekst.size() + tekst.size() / 16 + 2);
    const qsizetype n = tekst.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = tekst[i];
        if (c != '\r' && c != '\n') continue;
        ut += QByteArrayView(tekst).sliced(start, i - start);
        ut += "\r\n";
        if (c == '\r' && i + 1 < n && tekst[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < n) {
        ut += QByteArrayView(tekst).sliced(start);
        ut += "\r\n";
    }
    QFile f(sti);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(ut) == ut.size() && f.flush();
}

QByteArray LesFil(const QString& sti) {
    QFile f(sti);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

} // namespace vmt
