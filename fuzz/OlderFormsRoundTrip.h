#pragma once
// The check shared by the fuzz targets of the older file forms: a network read from outside
// input is written as an older XML element and read again until its text settles. The first
// write may still differ from the second (names are trimmed, "Serial" feeds the device model's
// serial-number ID), but the second and third must be the same text.

#include <memory>
#include <string>
#include <string_view>

#include "foundation/XMLFile.h"
#include "model/MModem.h"
#include "model/MNetwork.h"

namespace wyx {

// The text without the connection lines (a stored password is sealed anew on every write) and
// the properties' save marks and undo values (the network reader writes its frequency into
// every modem at the end, which marks the values it changes).
inline std::string WithoutVaryingLines(const std::string& text)
{
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        end = end == std::string::npos ? text.size() : end + 2;
        const std::string_view line(text.data() + start, end - start);
        bool varying = false;
        for (const char* tag : {"<Connection>", "<Type>", "<SaveNeeded>", "<UndoValue>"})
            varying = varying || line.find(tag) != std::string_view::npos;
        if (!varying)
            out.append(line);
        start = end;
    }
    return out;
}

template <typename Object>
std::string WrittenElement(Object& object, const char* name)
{
    TXMLFile file;
    object.SaveToWQX(file.AddNode(name));
    return file.SaveToText();
}

template <typename Object>
std::unique_ptr<Object> ReadElement(const std::string& text, const char* name)
{
    TXMLFile file;
    file.LoadFromText(text);
    auto object = std::make_unique<Object>();
    object->LoadFromWQX(file.GetNodeByName(name));
    return object;
}

// Traps when the written text of the object does not settle.
template <typename Object>
void CheckSettles(Object& first, const char* name)
{
    const std::string text1 = WrittenElement(first, name);
    // The line form has no escapes: a value holding "<" or a line break cannot be carried, and
    // the text of such an object is not read again.
    TXMLFile probe;
    probe.LoadFromText(text1);
    if (probe.SaveToText() != text1)
        return;
    std::unique_ptr<Object> second = ReadElement<Object>(text1, name);
    const std::string text2 = WrittenElement(*second, name);
    std::unique_ptr<Object> third = ReadElement<Object>(text2, name);
    const std::string text3 = WrittenElement(*third, name);
    if (WithoutVaryingLines(text2) != WithoutVaryingLines(text3))
        __builtin_trap();
}

}  // namespace wyx
