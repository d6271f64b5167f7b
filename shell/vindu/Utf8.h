#pragma once
// A helper shared by the window's source files: texts in the source are UTF-8.

#include <QString>

namespace vmt::vindu {

inline QString u(const char* s) {
    return QString::fromUtf8(s);
}

} // namespace vmt::vindu
