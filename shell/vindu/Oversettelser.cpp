#include "shell/vindu/Oversettelser.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace vmt {

QString LastNorskeOversettelser(const QString& mappe) {
    const QString sted = mappe.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : mappe;
    for (const char* katalog : NorskeKataloger) {
        auto* oversetter = new QTranslator(QCoreApplication::instance());
        if (oversetter->load(QLatin1String(katalog), sted) && QCoreApplication::installTranslator(oversetter))
            return QLatin1String(katalog);
        delete oversetter;
    }
    return {};
}

} // namespace vmt
