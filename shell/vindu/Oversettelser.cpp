/*
 * Installs the first Norwegian Bokmål catalogue of Qt's texts that loads, from the folder given or
 * Qt's own, and falls back to the program's built-in copy. Each translator is parented to the
 * application; one that fails is deleted at once.
 */
#include "shell/vindu/Oversettelser.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace vmt {

QString LastNorskeOversettelser(const QString& mappe) {
    const QString sted = mappe.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : mappe;
    for (const char* katalog : NorskeKataloger) {
        auto* oversetter = new QTranslator(QCoreApplication::instance());
        // Installs the catalogue only when it loaded, and returns its name.
        if (oversetter->load(QLatin1String(katalog), sted) && QCoreApplication::installTranslator(oversetter))
            return QLatin1String(katalog);
        delete oversetter;
    }
    auto* egen = new QTranslator(QCoreApplication::instance());
    // Loaded without a folder, so the resource path is used as it stands.
    if (egen->load(QLatin1String(EgenKatalog)) && QCoreApplication::installTranslator(egen))
        return QLatin1String(EgenKatalog);
    delete egen;
    return {};
}

} // namespace vmt
