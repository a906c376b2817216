#pragma once
// Texts of the coordinate and projection windows: language lines as Qt strings.
#include <QString>

namespace geo_textos {

inline QString Q(const char* t) { return QString::fromUtf8(t ? t : ""); }

}  // namespace geo_textos
