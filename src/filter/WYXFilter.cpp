// The packet filter record: line codes, flag names, sorting and the field accessors.

#include "filter/WYXFilter.h"

#include <algorithm>

#include "foundation/WellKnownIds.h"
#include "platform/Convert.h"
#include "platform/Exception.h"

namespace wyx {

// Reads and edits a packet filter that is held as one byte record: a flag word, the end
// characters, a line count and four-byte match lines. The name and Id are kept beside the record,
// so clearing or copying the bytes treats them separately. Lines are copied out and in by GetLine
// and SetLine, and AddLine keeps the count and the order by position in step with them.
// AttributeName searches this table from the top and stops at the first entry with the same bit.
const std::array<TWYXFilterFlagEntry, kFilterFlagCount> kFilterFlagTable = {{
    {TWYXFilterAttribute::filter_on, "filter_on", "ON"},
    {TWYXFilterAttribute::rx, "rx", "RX"},
    {TWYXFilterAttribute::tx, "tx", "TX"},
    {TWYXFilterAttribute::fast_rx, "fast_rx", "FastRX"},
    {TWYXFilterAttribute::fast_tx, "fast_tx", "FastTX"},
    {TWYXFilterAttribute::offset_on, "offset_on", "Offset"},
    {TWYXFilterAttribute::sendto_on, "sendto_on", "SendTo"},
    {TWYXFilterAttribute::continue_on, "continue_on", "Continue"},
    {TWYXFilterAttribute::maxlen_on, "maxlen_on", "MaxLen"},
    {TWYXFilterAttribute::default_1, "default_on", "Default"},
    {TWYXFilterAttribute::default_2, "default_on", "Default"},
    {TWYXFilterAttribute::default_3, "default_on", "Default"},
    {TWYXFilterAttribute::extension_on, "extension_on", "Extension"},
}};

// ---- TWYXFilterLine

std::string TWYXFilterLine::GetTypeName() const
{
    // Codes 0 to 3 are start, 4 to 7 addr, 8 and 9 length; a higher code gives an empty name.
    const uint8_t code = GetFieldCode();
    if (code <= 3)
        return "start";
    if (code <= 7)
        return "addr";
    if (code <= 9)
        return "length";
    return "";
}

int TWYXFilterLine::GetTypeNum() const
{
    // Each type begins at a multiple of four, so one formula serves them all: code 6 is addr 3 and
    // code 9 is length 2.
    return GetFieldCode() % 4 + 1;
}

void TWYXFilterLine::SetType(const std::string& typeName, int typeNum)
{
    // A pair that fits none of the cases, such as "length" with 3, leaves the field code as it
    // was.
    const std::string name = LowerCase(typeName);
    if (name == "start" && typeNum >= 1 && typeNum <= 4)
        SetFieldCode(static_cast<uint8_t>(typeNum - 1));
    else if (name == "addr" && typeNum >= 1 && typeNum <= 4)
        SetFieldCode(static_cast<uint8_t>(typeNum + 3));
    else if (name == "length" && typeNum >= 1 && typeNum <= 2)
        SetFieldCode(static_cast<uint8_t>(typeNum + 7));
}

// ---- TWYXFilter

TWYXFilter::TWYXFilter()
{
    // Clear zeroes the whole record, flags included, so the default flags have to be set after it.
    Clear();
    SetAttribute(TWYXFilterAttribute::tx, 1);
    SetAttribute(TWYXFilterAttribute::fast_tx, 1);
    SetAttribute(TWYXFilterAttribute::filter_on, 1);
}

void TWYXFilter::Clear()
{
    Record.fill(0);
    // An Id of 1 or more survives the clearing and goes into the name, so a filter with Id 7
    // becomes "Empty filter 7".
    if (id_ < 1)
        id_ = 1;
    name_ = "Empty filter " + std::to_string(id_);
}

void TWYXFilter::AssignRecord(const TWYXFilter& other)
{
    // Only the record bytes are taken from the other filter: this one keeps its Id and gets the
    // default name from Clear.
    Clear();
    Record = other.Record;
}

int TWYXFilter::GetLineCount() const
{
    // The count byte can hold more than the record has room for; limiting it keeps loops over the
    // lines inside the record.
    return std::min<int>(Record[kLineCountByte], kMaxLines);
}

TWYXFilterLine TWYXFilter::GetLine(int index) const
{
    // The limit is the capacity, not the current count, so a slot not yet in use can be read as
    // well.
    if (index < 0 || index >= kMaxLines)
        throw Exception("Invalid filter index in TWYXFilter::GetLine( index )");
    TWYXFilterLine line;
    std::copy_n(Record.begin() + kLinesOffset + 4 * index, 4, line.Bytes().begin());
    return line;
}

void TWYXFilter::SetLine(int index, const TWYXFilterLine& line)
{
    // There is no range check here: the caller has to pass an index from 0 up to kMaxLines - 1, as
    // AddLine and SortLines do.
    std::copy_n(line.Bytes().begin(), 4, Record.begin() + kLinesOffset + 4 * index);
}

void TWYXFilter::AddLine(const TWYXFilterLine& line)
{
    // A record that came in with a count above 10 (raw bytes from a modem) counts as full.
    if (Record[kLineCountByte] < kMaxLines) {
        // The old count is the index of the first free slot, so the line is stored before the
        // count goes up. A full record drops the new line.
        SetLine(Record[kLineCountByte], line);
        ++Record[kLineCountByte];
    }
    SortLines();
}

void TWYXFilter::SortLines()
{
    const int count = GetLineCount();
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        for (int i = 0; i + 1 < count; ++i) {
            const TWYXFilterLine a = GetLine(i);
            const TWYXFilterLine b = GetLine(i + 1);
            // Only a strictly greater position is exchanged, so lines at the same position keep
            // their order and the passes come to an end: 5, 2, 2 becomes 2, 2, 5.
            if (a.GetPosition() > b.GetPosition()) {
                SetLine(i, b);
                SetLine(i + 1, a);
                exchanged = true;
            }
        }
    }
}

int TWYXFilter::GetAddressLength() const
{
    int n = 0;
    for (int i = 0; i < GetLineCount(); ++i) {
        // Lines are counted, not distinct address bytes, so two lines for addr 1 count as 2.
        if (GetLine(i).GetTypeName() == "addr")
            ++n;
    }
    return n;
}

void TWYXFilter::SetEndCharCount(uint8_t count)
{
    Record[kEndCharCountByte] = std::min<uint8_t>(count, kMaxEndChars);
}

void TWYXFilter::SetEndChars(int index, uint8_t c)
{
    // An index out of range is ignored when writing, whereas GetEndChars throws for it.
    if (index >= 0 && index < kMaxEndChars)
        Record[10 + index] = c;
}

uint8_t TWYXFilter::GetEndChars(int index) const
{
    if (index < 0 || index >= kMaxEndChars)
        throw Exception("TWYXFilter::GetEndChars(int Index) : Invalid Filter Endchar index");
    return Record[10 + index];
}

void TWYXFilter::SetName(const std::string& name)
{
    if (name != name_)
        name_ = name;
}

void TWYXFilter::SetId(int32_t id)
{
    if (id != id_)
        id_ = id;
}

std::string TWYXFilter::ModemRefusal(const std::string& name, int64_t id)
{
    // An empty result means the name and Id are accepted. Both are checked, so one text can report
    // a name problem and an Id problem, joined by a blank.
    std::string why;
    if (name.size() > static_cast<size_t>(kFilterNameMaxLength))
        why = "The filter name \"" + name + "\" has " + std::to_string(name.size()) +
              " characters: a modem takes at most " + std::to_string(kFilterNameMaxLength) + ".";
    else if (name.find('\0') != std::string::npos)
        why = "The filter name holds a zero byte, which ends a name in a modem.";
    if (id < 0 || id > kFilterIdMax)
        why += std::string(why.empty() ? "" : " ") + "The filter ID " + std::to_string(id) + " is outside 0 to " +
               std::to_string(kFilterIdMax) + ", the IDs a modem takes.";
    return why;
}

void TWYXFilter::SetAttribute(uint16_t bit, int on)
{
    const uint16_t word = GetWord(0);
    // Only the value 1 sets the bit; any other value, 2 for example, clears it. The remaining bits
    // of the word are kept.
    SetWord(0, on == 1 ? static_cast<uint16_t>(word | bit) : static_cast<uint16_t>(word & ~bit));
}

std::string TWYXFilter::AttributeName(uint16_t bit, int kind)
{
    // These values stay in place for a bit that the table does not have.
    std::string element = "default_on";
    std::string label = "Default";
    for (const TWYXFilterFlagEntry& e : kFilterFlagTable) {
        if (e.bit == bit) {
            element = e.elementName;
            label = e.label;
            break;
        }
    }
    // For the rx bit, kind 1 gives "<rx />", kind 2 the label "RX", and any other kind the plain
    // "rx".
    if (kind == 1)
        return "<" + element + " />";
    return kind == 2 ? label : element;
}

}  // namespace wyx
