#pragma once
// Small cut rules on document text (byte strings, one byte per character),
// shared by the stages and readers. A marker or terminator that is
// missing gives empty text, as the readers' cut rules expect.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace vmt::kutt {

// The text after the first marker; empty when the marker is missing.
inline QByteArrayView EtterV(QByteArrayView tekst, QByteArrayView merke) {
    const qsizetype i = tekst.indexOf(merke);
    return i < 0 ? QByteArrayView() : tekst.sliced(i + merke.size());
}
inline QByteArray Etter(QByteArrayView tekst, QByteArrayView merke) {
    return EtterV(tekst, merke).toByteArray();
}

// The text before the first terminator; empty when it is missing.
inline QByteArray Foran(QByteArrayView tekst, QByteArrayView slutt) {
    const qsizetype i = tekst.indexOf(slutt);
    return i < 0 ? QByteArray() : tekst.first(i).toByteArray();
}

// The text after the first marker up to, not including, the next terminator.
inline QByteArray Mellom(QByteArrayView tekst, QByteArrayView merke, QByteArrayView slutt) {
    return Foran(EtterV(tekst, merke), slutt);
}

// The same cut on Unicode text.
inline QString Mellom(QStringView tekst, QStringView merke, QStringView slutt) {
    const qsizetype i = tekst.indexOf(merke);
    if (i < 0) return QString();
    const QStringView rest = tekst.sliced(i + merke.size());
    const qsizetype j = rest.indexOf(slutt);
    return j < 0 ? QString() : rest.first(j).toString();
}

// Removes leading and trailing characters with codes 0 to 32.
inline QByteArray Trim(const QByteArray& tekst) {
    qsizetype a = 0, b = tekst.size();
    while (a < b && quint8(tekst[a]) <= 32)
        ++a;
    while (b > a && quint8(tekst[b - 1]) <= 32)
        --b;
    return tekst.mid(a, b - a);
}

// Replaces the first occurrence only.
inline QByteArray ErstattForste(QByteArray tekst, QByteArrayView fra, QByteArrayView til) {
    const qsizetype i = tekst.indexOf(fra);
    if (i >= 0) tekst.replace(i, fra.size(), til.toByteArray());
    return tekst;
}

} // namespace vmt::kutt
