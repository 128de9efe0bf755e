#pragma once
// A filter set (a "protocol" to the user): named, ordered packet filters with the number format
// of the protocol's frames and the preferred notation of terminal addresses.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "filter/WYXFilter.h"

namespace wyx {

// How numbers (addresses) stand in the protocol's frames.
enum TWYXFilterFormat : int32_t { wffByte = 0, wffAsciiHex = 1 };
// How terminal addresses are entered and shown.
enum TWYXFilterEntry : int32_t { wfeDecimal = 0, wfeHexadecimal = 1, wfeText = 2 };

class TWYXFilterSet {
public:
    TWYXFilterSet() = default;
    TWYXFilterSet(const TWYXFilterSet&) = delete;
    TWYXFilterSet& operator=(const TWYXFilterSet&) = delete;

    // Deletes every filter; name, format and entry stay.
    void Clear() { filters_.clear(); }
    int GetCount() const { return static_cast<int>(filters_.size()); }
    // None for an index out of range.
    TWYXFilter* GetFilter(int index) const;
    // Appends the filter and takes ownership; returns it.
    TWYXFilter* AddFilter(std::unique_ptr<TWYXFilter> filter);

    std::string GetFormatText() const;  // "Byte format", "ASCII hexadecimal" or ""
    std::string GetEntryText() const;   // "Decimal", "Hexadecimal", "Text" or ""
    // Removes and deletes the filter; nothing when the set does not hold it.
    void RemoveFilter(const TWYXFilter* filter);
    // True for an empty set, else when every filter has as many address lines as the first.
    bool HaveSameAddressLength() const;
    // Address lines of the first filter that has any; 0 when none has.
    int GetAddressLength() const;

    // Makes this set a copy of other (records, names and Ids of the filters; name, format,
    // entry); none changes nothing. The copies have the frame length 11 and no saved text.
    void Assign(const TWYXFilterSet* other);

    // A terminal address in the set's notation. Mode 0 decimal, 1 (and others) hexadecimal with
    // at least GetAddressLength() digits, 2 text, 3 the set's own entry. An asciihex set first
    // reads the value's four bytes as the hexadecimal characters of the frame.
    std::string AddressToText(uint32_t value, int mode) const;

    // The "PacketFilterSet" element as text (CR LF lines).
    std::string ToXMLText() const;
    // Reads a "PacketFilterSet" element, appending its filters. Reading errors propagate
    // (EConvertError); the set keeps what was read so far.
    void LoadFromNode(const pugi::xml_node& element);
    // Replaces the set by the first set of a set text (the form the system files keep). A text
    // without a set leaves the set unchanged; errors (not well-formed, bad values) propagate and
    // leave it unchanged too.
    void LoadFromXML(const std::string& text);

    TWYXFilterFormat Format = wffByte;
    TWYXFilterEntry Entry = wfeDecimal;
    std::string Name = "Protocol";

private:
    std::vector<std::unique_ptr<TWYXFilter>> filters_;
};

}  // namespace wyx
