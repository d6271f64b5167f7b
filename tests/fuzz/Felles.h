#pragma once
// Shared by the fuzz targets: the input as a byte string, the in-memory
// window for readers that need one, and a check that stops the run.

#include "support/TestVisning.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace vmt::fuzz {

inline QByteArray Bytes(const uint8_t* data, size_t n) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(n));
}

// One window for the whole run; building one per input would cost a folder each.
inline TestVisning& Vindu() {
    static TestVisning* v = [] {
        auto* t = new TestVisning;
        t->kjorAnalyse = false;
        return t;
    }();
    return *v;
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
