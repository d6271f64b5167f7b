/*
 * Reads and writes the numbers and times that the chapter step and the analysis use. LesHeltall is
 * the base reader. Heltall, and through it MillisFraVarighet and TidFraTekst, turn its failure
 * into Konverteringsfeil, while MillisFraKlokke returns an empty optional instead. Durations and
 * clock texts travel as qint64 milliseconds and KlokkeTekst writes them back without wrapping.
 * Only TidFraVarighet and TidFraTekst build a QTime; TidFraVarighet wraps at 24 hours.
 */
#include "chapters/Tid.h"

#include "web/Kutt.h"
#include "web/Tekst.h"

#include <QList>

namespace vmt {

namespace {

[[noreturn]] void Feil(const QString& melding) {
    throw Konverteringsfeil(melding.toUtf8().toStdString());
}

// The offending text is decoded with Win1252 for the message, so bytes that are not valid UTF-8
// still show.
[[noreturn]] void UgyldigTid(const QByteArray& tekst) {
    Feil(QLatin1Char('\'') + Win1252(tekst) + QStringLiteral("' er ikke en gyldig tid"));
}

QTime LagTid(const QByteArray& kilde, qint32 t, qint32 m, qint32 s, qint32 ms) {
    // QTime would quietly give an invalid time for a field out of range; this check throws
    // instead, naming the whole source text.
    if (t < 0 || t > 23 || m < 0 || m > 59 || s < 0 || s > 59 || ms < 0 || ms > 999) UgyldigTid(kilde);
    return QTime(t, m, s, ms);
}

} // namespace

std::optional<qint32> LesHeltall(QByteArrayView tekst) {
    qsizetype i = 0;
    while (i < tekst.size() && tekst[i] == ' ')
        ++i;
    bool negativ = false;
    if (i < tekst.size() && (tekst[i] == '+' || tekst[i] == '-')) negativ = tekst[i++] == '-';
    // An empty text, or a sign with no digits after it ("-"), is no number.
    if (i == tekst.size()) return std::nullopt;
    qint64 verdi = 0;
    for (; i < tekst.size(); ++i) {
        const char c = tekst[i];
        if (c < '0' || c > '9') return std::nullopt;
        verdi = verdi * 10 + (c - '0');
        // Stops before the 64-bit value can grow without bound. 2^31 itself passes so that
        // "-2147483648" can still reach INT32_MIN after the sign is applied.
        if (verdi > qint64(1) << 31) return std::nullopt;
    }
    if (negativ) verdi = -verdi;
    // "2147483648" gets through the loop but fails here, because only its negative fits.
    if (verdi > INT32_MAX || verdi < INT32_MIN) return std::nullopt;
    return qint32(verdi);
}

qint32 Heltall(QByteArrayView tekst) {
    const auto verdi = LesHeltall(tekst);
    if (!verdi)
        Feil(QLatin1Char('\'') + Win1252(tekst.toByteArray()) +
             QStringLiteral("' er ikke en gyldig heltallsverdi"));
    return *verdi;
}

qint64 MillisFraVarighet(const QByteArray& tekst) {
    // Only the first " t ", " min", "P" and "T" are replaced, so "1 t 30 min" becomes "1H30M".
    QByteArray t = kutt::ErstattForste(tekst, " t ", "H");
    t = kutt::ErstattForste(t, " min", "M");
    t = kutt::ErstattForste(t, "P", "");
    t = kutt::ErstattForste(t, "T", "");
    t.replace('"', QByteArray());

    // Alternating runs of number characters (digits and ".") and others; the
    // k-th number run belongs to the k-th other run.
    const auto erTall = [](char c) { return (c >= '0' && c <= '9') || c == '.'; };
    QList<QByteArrayView> tall, annet;
    // Splits "1H2M3.25S" into the number runs 1, 2, 3.25 and the other runs H, M, S.
    for (qsizetype i = 0, j; i < t.size(); i = j) {
        const bool tallrunde = erTall(t[i]);
        for (j = i + 1; j < t.size() && erTall(t[j]) == tallrunde;)
            ++j;
        (tallrunde ? tall : annet) << QByteArrayView(t).sliced(i, j - i);
    }

    // Each field at most 2^31 - 1: the sum stays far inside 64 bits.
    qint64 timer = 0, minutter = 0, sekunder = 0, millis = 0;
    for (qsizetype k = 0; k < tall.size(); ++k) {
        // A number run with no matching unit, or with an unknown unit, adds nothing.
        const QByteArrayView enhet = k < annet.size() ? annet[k] : QByteArrayView();
        if (enhet == "H") {
            // A point in hours or minutes ("1.5H") makes Heltall throw.
            timer = Heltall(tall[k]);
        } else if (enhet == "M") {
            minutter = Heltall(tall[k]);
        } else if (enhet == "S") {
            // Seconds, and the first three digits after the point (missing ones count 0).
            const QByteArrayView n = tall[k];
            const qsizetype punkt = n.indexOf('.');
            if (punkt < 0) {
                sekunder = Heltall(n);
            } else {
                // An empty whole part (".5S") throws. For "3.25S" the fraction becomes "250",
                // giving 3 s and 250 ms.
                sekunder = Heltall(n.first(punkt));
                char brok[3] = {'0', '0', '0'};
                const QByteArrayView etter = n.sliced(punkt + 1);
                for (qsizetype b = 0; b < 3 && b < etter.size(); ++b)
                    brok[b] = etter[b];
                millis = Heltall(QByteArrayView(brok, 3));
            }
        }
    }
    // Fields past their usual range are normalised (PT300S is five minutes);
    // the runs hold digits only, so no field is negative.
    if (timer < 0 || minutter < 0 || sekunder < 0 || millis < 0) UgyldigTid(tekst);
    // Worked example: PT1H2M3.25S gives 3600000 + 120000 + 3000 + 250 = 3723250.
    return timer * 3600000 + minutter * 60000 + sekunder * 1000 + millis;
}

QTime TidFraVarighet(const QByteArray& tekst) {
    // The remainder keeps the value under a day before the int cast, so PT25H gives 01:00:00.
    return QTime(0, 0).addMSecs(int(MillisFraVarighet(tekst) % 86400000));
}

QTime TidFraTekst(const QByteArray& tekst) {
    QByteArray t = tekst;
    // Removing every '-' shifts the later fields. A text too short for a position gives an empty
    // field, and Heltall throws on it.
    t.replace('-', QByteArray());
    return LagTid(tekst, Heltall(t.mid(0, 2)), Heltall(t.mid(3, 2)), Heltall(t.mid(6, 2)),
                  Heltall(t.mid(9, 3)));
}

QString NullFyll(qint64 verdi, int bredde) {
    QString tekst = QString::number(verdi);
    while (tekst.size() < bredde)
        tekst.prepend(QLatin1Char('0'));
    return tekst;
}

QByteArray KlokkeTekst(qint64 millis) {
    const bool negativ = millis < 0;
    // The magnitude as unsigned, so that the smallest value has one too.
    const quint64 ms = negativ ? quint64(0) - quint64(millis) : quint64(millis);
    const auto to = [](quint64 n) { return QByteArray::number(n).rightJustified(2, '0'); };
    // Worked example: 90008000 ms gives 25, 0, 8 and 0, written as "25:00:08.000".
    return (negativ ? "-" : "") + to(ms / 3600000) + ':' + to(ms / 60000 % 60) + ':' + to(ms / 1000 % 60) +
           '.' + QByteArray::number(ms % 1000).rightJustified(3, '0');
}

std::optional<qint64> MillisFraKlokke(QByteArrayView tekst) {
    QByteArrayView t = tekst.trimmed();
    const bool negativ = t.startsWith('-');
    if (negativ) t = t.sliced(1);
    const qsizetype punkt = t.indexOf('.');
    const QByteArrayView klokke = punkt < 0 ? t : t.first(punkt);
    const QByteArrayView brok = punkt < 0 ? QByteArrayView() : t.sliced(punkt + 1);
    const auto sifre = [](QByteArrayView d) {
        for (const char c : d)
            if (c < '0' || c > '9') return false;
        return true;
    };
    const qsizetype a = klokke.indexOf(':');
    const qsizetype b = a < 0 ? -1 : klokke.indexOf(':', a + 1);
    // Exactly two colons are required before the point, and the fraction must be all digits; an
    // empty fraction counts as 0.
    if (b < 0 || klokke.indexOf(':', b + 1) >= 0 || !sifre(brok)) return std::nullopt;
    const QByteArrayView deler[3] = {klokke.first(a), klokke.sliced(a + 1, b - a - 1), klokke.sliced(b + 1)};
    qint64 felt[3] = {};
    for (int i = 0; i < 3; ++i) {
        // Hours of up to nine digits: far past any programme, far inside 64 bits.
        if (deler[i].isEmpty() || deler[i].size() > (i == 0 ? 9 : 2) || !sifre(deler[i])) return std::nullopt;
        felt[i] = deler[i].toLongLong();
    }
    // Hours have no upper bound here, unlike minutes and seconds.
    if (felt[1] > 59 || felt[2] > 59) return std::nullopt;
    qint64 ms = 0;
    for (int b = 0; b < 3; ++b)
        ms = ms * 10 + (b < brok.size() ? brok[b] - '0' : 0);
    const qint64 verdi = felt[0] * 3600000 + felt[1] * 60000 + felt[2] * 1000 + ms;
    return negativ ? -verdi : verdi;
}

QByteArray TidTekst(const QTime& tid, char brokskille) {
    // An invalid time takes the general path with whatever fields QTime reports. The fixed buffer
    // below assumes two-digit fields and msec up to 999.
    if (!tid.isValid()) {
        auto to = [](int n) { return QByteArray::number(n).rightJustified(2, '0'); };
        return to(tid.hour()) + ':' + to(tid.minute()) + ':' + to(tid.second()) + brokskille +
               QByteArray::number(tid.msec()).rightJustified(3, '0');
    }
    // Written digit by digit: chapter lists call this for every chapter.
    char ut[12];
    const auto to = [&ut](int pos, int n) {
        ut[pos] = char('0' + n / 10 % 10);
        ut[pos + 1] = char('0' + n % 10);
    };
    to(0, tid.hour());
    ut[2] = ':';
    to(3, tid.minute());
    ut[5] = ':';
    to(6, tid.second());
    ut[8] = brokskille;
    // The hundreds digit goes first; to() then writes the last two, so msec 45 becomes "045".
    ut[9] = char('0' + tid.msec() / 100 % 10);
    to(10, tid.msec() % 100);
    return QByteArray(ut, 12);
}

} // namespace vmt
