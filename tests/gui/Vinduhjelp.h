#pragma once
// What the window tests read from the real main window: the log as the list
// shows it, a named child, the end of an analysis, and the requests the fake
// server saw for one path.

#include "shell/vindu/TForm1.h"
#include "support/FalskTjener.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QListWidget>
#include <QTest>
#include <QTimer>

namespace vmt {

// The log's texts without their time stamps, in order.
inline QStringList loggtekster(TForm1& w) {
    QStringList ut;
    auto* liste = w.findChild<QListWidget*>(QStringLiteral("ListBox1"));
    for (int i = 0; i < liste->count(); ++i)
        ut << liste->item(i)->text().mid(14);
    return ut;
}

inline bool loggHar(TForm1& w, const QString& bit) {
    for (const QString& l : loggtekster(w))
        if (l.contains(bit)) return true;
    return false;
}

inline int foresporslerEtter(const FalskTjener& tjener, const QString& sti) {
    int n = 0;
    for (const QJsonObject& f : tjener.foresporsler())
        n += f.value(QStringLiteral("path")).toString() == sti;
    return n;
}

template <typename T> T* finn(QObject& w, const char* navn) {
    return w.findChild<T*>(QLatin1String(navn));
}

// The test's own home, configuration, data, runtime and temporary folders
// below rot, and an empty clipboard.
inline void egneMapper(const QString& rot) {
    const QString temp = rot + QStringLiteral("/tmp");
    QDir().mkpath(temp);
    qputenv("TMPDIR", temp.toUtf8());
    qputenv("HOME", rot.toUtf8());
    qputenv("XDG_CONFIG_HOME", (rot + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (rot + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", rot.toUtf8());
    QGuiApplication::clipboard()->clear();
}

// Until the orchestrator has run everything the window sent it (an analysis,
// a job, a queue) and the window has shown what came back.
inline void ventTilRo(TForm1& w, int ms = 120000) {
    QTRY_VERIFY_WITH_TIMEOUT(w.styring().iRo() && QApplication::overrideCursor() == nullptr, ms);
}

inline void ventTilAnalysenErFerdig(TForm1& w) {
    ventTilRo(w);
}

} // namespace vmt
