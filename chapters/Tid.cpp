#include "chapters/Tid.h"

#include "web/Kutt.h"
#include "web/Tekst.h"

#include <QList>

namespace vmt {

namespace {

[[noreturn]] void Feil(const QString& melding) {
    throw Konverteringsfeil(melding.toUtf8().toStdString());
}

[[noreturn]] void UgyldigTid(const QByteArray& tekst) {
    Feil(QLatin1Char('\'') + Win1252(tekst) + QStringLiteral("' er ikke en gyldig tid"));
}

QTime LagTid(const QByteArray& kilde, qint32 t, qint32 m, qint32 s, qint32 ms) {
    if (t < 0 || t > 23 || m < 0 || m > 59 || s < 0 || s > 59 || ms < 0 || ms > 999) UgyldigTid(kilde);
    return QTime(t, m, s, ms);
}

} // namespace

std::optional<qint32> LesHeltall(const QByteArray& tekst) {
    qsizetype i = 0;
    while (i < tekst.size() && tekst[i] == ' ')
        ++i;
    bool negativ = false;
    if (i < tekst.size() && (tekst[i] == '+' || tekst[i] == '-')) negativ = tekst[i++] == '-';
    if (i == tekst.size()) return std::nullopt;
    qint64 verdi = 0;
    for (; i < tekst.size(); ++i) {
        const char c = tekst[i];
        if (c < '0' || c > '9') return std::nullopt;
        verdi = verdi * 10 + (c - '0');
        if (verdi > qint64(1) << 31) return std::nullopt;
    }
    if (negativ) verdi = -verdi;
    if (verdi > INT32_MAX || verdi < INT32_MIN) return std::nullopt;
    return qint32(verdi);
}

qint32 Heltall(const QByteArray& tekst) {
    const auto verdi = LesHeltall(tekst);
    if (!verdi)
        Feil(QLatin1Char('\'') + Win1252(tekst) + QStringLiteral("' er ikke en gyldig heltallsverdi"));
    return *verdi;
}

QTime TidFraVarighet(const QByteArray& tekst) {
    QByteArray t = kutt::ErstattForste(tekst, " t ", "H");
    t = kutt::ErstattForste(t, " min", "M");
    t = kutt::ErstattForste(t, "P", "");
    t = kutt::ErstattForste(t, "T", "");
    t.replace('"', QByteArray());

    // Alternating runs of number characters (digits and ".") and others; the
    // k-th number run belongs to the k-th other run.
    QList<QByteArray> tall, annet;
    bool forrigeVarTall = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const bool erTall = (t[i] >= '0' && t[i] <= '9') || t[i] == '.';
        QList<QByteArray>& liste = erTall ? tall : annet;
        if (i == 0 || erTall != forrigeVarTall) liste.append(QByteArray());
        liste.last().append(t[i]);
        forrigeVarTall = erTall;
    }

    qint32 timer = 0, minutter = 0, sekunder = 0, millis = 0;
    for (qsizetype k = 0; k < tall.size(); ++k) {
        const QByteArray enhet = k < annet.size() ? annet[k] : QByteArray();
        if (enhet == "H") {
            timer = Heltall(tall[k]);
        } else if (enhet == "M") {
            minutter = Heltall(tall[k]);
        } else if (enhet == "S") {
            QByteArray n = tall[k];
            if (!n.contains('.')) n += ".000";
            n += "000";
            const qsizetype punkt = n.indexOf('.');
            sekunder = Heltall(n.left(punkt));
            millis = Heltall(n.mid(punkt + 1, 3));
        }
    }
    return LagTid(tekst, timer, minutter, sekunder, millis);
}

QTime TidFraTekst(const QByteArray& tekst) {
    QByteArray t = tekst;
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

QByteArray TidTekst(const QTime& tid, char brokskille) {
    auto to = [](int n) { return QByteArray::number(n).rightJustified(2, '0'); };
    return to(tid.hour()) + ':' + to(tid.minute()) + ':' + to(tid.second()) + brokskille +
           QByteArray::number(tid.msec()).rightJustified(3, '0');
}

} // namespace vmt
