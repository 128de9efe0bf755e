// The filter set: copying, address notation and its "PacketFilterSet" element.

#include "filter/WYXFilterSet.h"

#include <algorithm>

#include "filter/FilterXmlText.h"
#include "filter/WYXFilterFile.h"
#include "foundation/ByteHelpers.h"
#include "foundation/TextHelpers.h"
#include "platform/Convert.h"
#include "platform/Exception.h"

namespace wyx {

using namespace filterxml;

// Holds the ordered filters of one protocol and converts them to and from a "PacketFilterSet"
// element. The set owns its filters through unique pointers, so a pointer handed out stays good
// while others are added, but not after Clear or Assign. Reading appends a filter for each
// "PacketFilter" child and lets the filter read itself; writing asks the filters in the same
// order. Loading from a text goes through a temporary filter file and then Assign, so this set
// changes only when the whole text was read. Format, Entry and the filters' address length
// together decide how an address is shown.
TWYXFilter* TWYXFilterSet::GetFilter(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return filters_[static_cast<size_t>(index)].get();
}

TWYXFilter* TWYXFilterSet::AddFilter(std::unique_ptr<TWYXFilter> filter)
{
    filters_.push_back(std::move(filter));
    return filters_.back().get();
}

std::string TWYXFilterSet::GetFormatText() const
{
    switch (Format) {
    case wffByte: return "Byte format";
    case wffAsciiHex: return "ASCII hexadecimal";
    }
    // Reached only when the member holds a number outside the enumeration.
    return "";
}

std::string TWYXFilterSet::GetEntryText() const
{
    switch (Entry) {
    case wfeDecimal: return "Decimal";
    case wfeHexadecimal: return "Hexadecimal";
    case wfeText: return "Text";
    }
    return "";
}

int TWYXFilterSet::GetAddressLength() const
{
    for (const auto& f : filters_) {
        const int n = f->GetAddressLength();
        // The first filter with address lines decides for the whole set; filters without any are
        // passed over, and later ones are not compared.
        if (n != 0)
            return n;
    }
    return 0;
}

void TWYXFilterSet::Assign(const TWYXFilterSet* other)
{
    // Copying a set onto itself must stop here, because Clear would delete the filters about to be
    // copied. The null case serves LoadFromXML, which passes null when the text held no set.
    if (other == nullptr || other == this)
        return;
    Clear();
    for (const auto& source : other->filters_) {
        auto copy = std::make_unique<TWYXFilter>();
        copy->AssignRecord(*source);
        copy->SetName(source->GetName());
        copy->SetId(source->GetId());
        AddFilter(std::move(copy));
    }
    Name = other->Name;
    Format = other->Format;
    Entry = other->Entry;
}

std::string TWYXFilterSet::AddressToText(uint32_t value, int mode) const
{
    // The numbers of TWYXFilterEntry match modes 0 to 2, so Entry can stand in for the mode
    // directly.
    if (mode == 3)
        mode = Entry;
    if (Format == wffAsciiHex) {
        std::string chars;
        // Takes the characters from the highest byte down: 0x30314146 gives "01AF", which reads as
        // 0x1AF and shows as 431 in decimal.
        for (int shift = 24; shift >= 0; shift -= 8)
            chars += static_cast<char>((value >> shift) & 0xFF);
        try {
            value = ZorvaBase::StringHexToInt(Trim(chars));
        } catch (const Exception&) {
            // Not hexadecimal characters: the raw value is shown.
        }
    }
    if (mode == 0)
        return std::to_string(value);
    if (mode == 2)
        return UInt32ToStringBE(value);
    // A set without address lines has length 0, so the width is raised to one digit.
    return IntToHex(value, std::max(GetAddressLength(), 1));
}

std::string TWYXFilterSet::ToXMLText() const
{
    const char* format = Format == wffAsciiHex ? "asciihex" : "byte";
    const char* entry = Entry == wfeHexadecimal ? "hexadecimal" : Entry == wfeText ? "text" : "decimal";
    std::string t = "\r\n";
    t += "<PacketFilterSet name=\"" + EscapeAttribute(Name) + "\" format=\"" + format + "\" entry=\"" + entry + "\">\r\n";
    for (const auto& f : filters_) {
        t += f->ToXMLText();
        t += "\r\n";
    }
    t += "\r\n";
    t += "</PacketFilterSet>\r\n";
    return t;
}

void TWYXFilterSet::LoadFromNode(const pugi::xml_node& element)
{
    Name = ReadAttributeText(element, "name");
    const std::string format = ReadAttributeText(element, "format");
    // Matching is exact: any text other than "asciihex" means byte, and below any unknown entry
    // means decimal, so these attributes never cause an error themselves.
    Format = format == "asciihex" ? wffAsciiHex : wffByte;
    const std::string entry = ReadAttributeText(element, "entry");
    Entry = entry == "hexadecimal" ? wfeHexadecimal : entry == "text" ? wfeText : wfeDecimal;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element || std::string_view(child.name()) != "PacketFilter")
            continue;
        // Added before it is read, so a bad value leaves this filter in the set, partly filled.
        TWYXFilter* filter = AddFilter(std::make_unique<TWYXFilter>());
        filter->LoadFromNode(child);
    }
}

void TWYXFilterSet::LoadFromXML(const std::string& text)
{
    TWYXFilterFile file;
    // The loaders look for a "PacketFilterFile" root, so the bare set text is wrapped in header
    // and footer first. An exception leaves before Assign, and of several sets only the first is
    // taken.
    if (file.LoadFromXML(file.XMLHeaderText() + text + file.XMLFooterText()))
        Assign(file.GetFilterSet(0));
}

}  // namespace wyx
