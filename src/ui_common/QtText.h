#pragma once
// Byte strings of the core to and from Qt texts: Latin-1 at the boundary, NUL bytes kept.

#include <QString>
#include <string>

namespace wyx {

inline QString ToQString(const std::string& bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Characters outside Latin-1 become "?".
inline std::string FromQString(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

}  // namespace wyx
