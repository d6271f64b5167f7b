#pragma once
// Shared by the fuzz targets: the input as a byte string, the run's values
// the readers need (without any window), and a check that stops the run.

#include "analysis/Kjoring.h"
#include "platform/Rapport.h"
#include "settings/Innstillinger.h"
#include "web/Steg.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace vmt::fuzz {

inline QByteArray Bytes(const uint8_t* data, size_t n) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(n));
}

// What a reader needs of a run: a sink that keeps the log in memory, the
// settings at their defaults, the programme and a temporary folder.
struct Lesemiljo : Rapport {
    QStringList logg;
    Oppsett oppsett;
    Program program;
    QTemporaryDir mappe;
    QString ekstraTittel; // the second command-line argument

    Lesemiljo() { oppsett.temp = mappe.path(); }
    void LoggLinje(const QString& tekst, bool) override { logg << tekst; }
    void pump() override {}
    void settOpptatt(bool) override {}
    Kjoring kjoring() {
        Kjoring k(*this, oppsett, program);
        k.ekstraTittel = ekstraTittel;
        return k;
    }
    Steg steg() { return Steg{*this, oppsett.pa(Valg::Debug), program.adresse, oppsett.temp, QString()}; }
};

// One for the whole run; building one per input would cost a folder each.
inline Lesemiljo& Miljo() {
    static Lesemiljo* m = [] {
        static int argc = 1;
        static char navn[] = "vmt-fuzz";
        static char* argv[] = {navn, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
        return new Lesemiljo;
    }();
    return *m;
}

// A broken invariant is a finding: libFuzzer saves the input that caused it.
inline void Krev(bool sant, const char* hva) {
    if (sant) return;
    std::fprintf(stderr, "brutt: %s\n", hva);
    std::abort();
}

// True when every surrogate in the text stands in a whole pair.
inline bool HeleSurrogatpar(const QString& t) {
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i].isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (t[i].isSurrogate()) return false;
    }
    return true;
}

} // namespace vmt::fuzz
