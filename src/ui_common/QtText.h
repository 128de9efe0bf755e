#pragma once
// Byte strings of the core to and from Qt texts: Latin-1 at the boundary, NUL bytes kept.

#include <QString>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TextEncoding.h"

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

// The longest text a label, a button, a tree node or a caption is given; a window shows far less,
// and Qt lays out every character it is given each time a layout asks the control for its size
// (a name of megabytes would keep the program busy for minutes).
constexpr size_t kShownTextLength = 200;

// A text to show in a control: the bytes as they are, or their first kShownTextLength
// characters followed by an ellipsis.
inline QString ShownText(const std::string& bytes)
{
    if (bytes.size() <= kShownTextLength)
        return ToQString(bytes);
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(kShownTextLength)) + QChar(0x2026);
}

// The text in the Windows-1252 code page, as peers on other systems turn typed text into bytes
// (the euro sign is 0x80); characters that code page lacks become "?".
inline std::string AnsiFromQString(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return Utf8ToAnsi(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

// The positions (from 1, counted in characters) of the characters of the text that the
// Windows-1252 code page cannot carry: AnsiFromQString turns each of them into "?".
inline std::vector<int> CharactersOutsideAnsi(const QString& text)
{
    std::vector<int> positions;
    int position = 0;
    for (const char32_t c : text.toUcs4()) {
        ++position;
        if (c != U'?' && AnsiFromQString(QString::fromUcs4(&c, 1)) == "?")
            positions.push_back(position);
    }
    return positions;
}

}  // namespace wyx
