// The Filter page's field texts and the frame layout of the field blocks.

#include "filter/FilterPage.h"

#include <algorithm>
#include <cstdio>

#include "foundation/HexEscape.h"
#include "foundation/TextHelpers.h"
#include "platform/Convert.h"
#include "platform/Exception.h"

namespace wyx {

// Carries a filter between its record bytes, the text fields of the page and a row of movable
// blocks. FilterToPageFields and ApplyPageFields are the two directions for the fields; Lines
// turns the placed blocks into match lines of the kind ApplyPageFields takes, and ShowFilter puts
// a filter's lines back on the blocks. The layout keeps a left, a top and a caption per block,
// indexed by field code, and a top above 0 marks a block as in use. The order of this table is
// also the index order of TFilterPageFields::Flags.
const std::array<TFilterPageFlag, kFilterPageFlagCount> kFilterPageFlags = {{
    {TWYXFilterAttribute::rx, "RX"},
    {TWYXFilterAttribute::tx, "TX"},
    {TWYXFilterAttribute::fast_rx, "FastRX"},
    {TWYXFilterAttribute::fast_tx, "FastTX"},
    {TWYXFilterAttribute::sendto_on, "SendTo"},
    {TWYXFilterAttribute::continue_on, "Continue"},
}};

std::string ByteListText(const uint8_t* bytes, int count)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // The high half of the byte comes first: 0x1F becomes "\1F", so each byte takes exactly three
    // characters, which the reading of the extension cells relies on.
    for (int i = 0; i < count; ++i) {
        out += '\\';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0xF];
    }
    return out;
}

std::string EndCharsText(const TWYXFilter& filter, int count)
{
    std::array<uint8_t, TWYXFilter::kMaxEndChars> chars{};
    // GetEndChars throws on an index outside its range, so a negative or too large count is
    // limited before the loop.
    const int n = std::clamp(count, 0, TWYXFilter::kMaxEndChars);
    for (int i = 0; i < n; ++i)
        chars[static_cast<size_t>(i)] = filter.GetEndChars(i);
    return ByteListText(chars.data(), n);
}

TFilterPageFields FilterToPageFields(const TWYXFilter& filter)
{
    TFilterPageFields f;
    f.Name = filter.GetName();
    f.Id = std::to_string(filter.GetId());
    f.LengthOffset = std::to_string(static_cast<int>(filter.GetOffset()));
    f.MaxLen = std::to_string(filter.GetMaxLen());
    f.SendTo = std::to_string(filter.GetSendTo());
    f.Discard = std::to_string(filter.GetDiscard());
    f.EndCharCount = std::to_string(filter.GetEndCharCount());
    f.DiscardFromStart = std::to_string(filter.GetDiscardFromStart());
    // The first extension byte is skipped: the page shows the nine after it, the same ones
    // ApplyPageFields writes back.
    f.Extension = ByteListText(filter.Record.data() + TWYXFilter::kExtensionOffset + 1, 9);
    f.Endchars = EndCharsText(filter, filter.GetEndCharCount());
    for (int i = 0; i < kFilterPageFlagCount; ++i)
        f.Flags[static_cast<size_t>(i)] = filter.GetAttribute(kFilterPageFlags[static_cast<size_t>(i)].bit);
    return f;
}

void ApplyPageFields(const TFilterPageFields& fields, const std::vector<TWYXFilterLine>& lines,
                     int frameLength, TWYXFilter& target)
{
    // Built apart and taken over whole: a field that is refused leaves the filter as it was.
    TWYXFilter filter = target;
    // The Id is parsed first because the check below needs it as a number; text that is no integer
    // throws here, before anything is built.
    const int32_t id = StrToInt(fields.Id);
    // A filter no modem could take is refused where it is made.
    if (const std::string refusal = TWYXFilter::ModemRefusal(fields.Name, id); !refusal.empty())
        throw Exception(refusal);
    // Clear also gives the filter a default name, so it has to run before SetName. It zeroes the
    // record, so bytes that no field sets end up as 0.
    filter.Clear();
    filter.SetName(fields.Name);
    filter.SetId(id);
    // The mask keeps the low eight bits and the cast restores the sign: "-1" becomes 255 and then
    // -1 again.
    filter.SetOffset(static_cast<int8_t>(StrToInt(fields.LengthOffset) & 0xFF));
    filter.SetMaxLen(static_cast<uint16_t>(StrToInt(fields.MaxLen) & 0xFFFF));
    filter.SetDiscard(static_cast<uint8_t>(StrToInt(fields.Discard) & 0xFF));
    filter.SetSendTo(static_cast<uint16_t>(StrToInt(fields.SendTo) & 0xFFFF));
    filter.SetDiscardFromStart(static_cast<uint8_t>(StrToInt(fields.DiscardFromStart) & 0xFF));

    // Nine three-character cells, each "\" and two hex digits; a missing cell reads as 0.
    for (int k = 1; k <= 9; ++k) {
        // Cell k has its digits right after its backslash: k = 1 reads from index 1, k = 2 from
        // index 4 and k = 9 from index 25.
        const size_t at = static_cast<size_t>(3 * k - 2);
        const std::string cell = at < fields.Extension.size() ? fields.Extension.substr(at, 2) : "";
        filter.Record[static_cast<size_t>(TWYXFilter::kExtensionOffset + k)] =
            static_cast<uint8_t>(ZorvaBase::StringHexToInt(cell) & 0xFF);
    }

    const int count = StrToInt(fields.EndCharCount) & 0xFF;
    filter.SetEndCharCount(static_cast<uint8_t>(count));
    const std::string endChars = UnescapeHexString(fields.Endchars);
    // Just the slots the count covers are written, and a text shorter than the count is filled up
    // with zeros: count 3 with two characters gives a third of 0.
    for (int i = 0; i < std::min(count, TWYXFilter::kMaxEndChars); ++i)
        filter.SetEndChars(i, i < static_cast<int>(endChars.size())
                                  ? static_cast<uint8_t>(endChars[static_cast<size_t>(i)])
                                  : 0);

    filter.ClearAttributes();
    for (int i = 0; i < kFilterPageFlagCount; ++i)
        if (fields.Flags[static_cast<size_t>(i)])
            filter.SetAttribute(kFilterPageFlags[static_cast<size_t>(i)].bit, 1);
    // The extension flag has no tick on the page; it follows from the bytes, so nine zero cells
    // leave it unset.
    bool extension = false;
    for (int i = 0; i < TWYXFilter::kExtensionSize; ++i)
        extension = extension || filter.Record[static_cast<size_t>(TWYXFilter::kExtensionOffset + i)] != 0;
    if (extension)
        filter.SetAttribute(TWYXFilterAttribute::extension_on, 1);

    // AddLine sorts by position after each insert, so the block order of the lines passed in does
    // not survive. Lines beyond the record's capacity are not stored.
    for (const TWYXFilterLine& line : lines)
        filter.AddLine(line);
    filter.FrameLength = frameLength;
    target = filter;
}

// ---- TFrameLayout

const std::array<const char*, TFrameLayout::kBlockCount> TFrameLayout::BlockNames = {
    "Start1", "Start2", "Start3", "Start4", "Addr1", "Addr2", "Addr3", "Addr4", "Length1", "Length2"};

TFrameLayout::TFrameLayout()
{
    static const std::array<const char*, kBlockCount> captions = {
        "Start1:00", "Start2:00", "Start3:00", "Start4:00", "Addr1",
        "Addr2",     "Addr3",     "Addr4",     "Len1",      "Len2"};
    for (int k = 0; k < kBlockCount; ++k)
        caption_[static_cast<size_t>(k)] = captions[static_cast<size_t>(k)];
    ClearBlocks();
    width_ = 11 * kCellWidth;
}

void TFrameLayout::SetVisibleSize(int n)
{
    // The upper limit is applied last, so the result stays within kMaxCells whatever n is. A
    // negative or zero n gives the minimum.
    n = std::min(std::max(n, GetMinVisibleSize()), kMaxCells);
    width_ = n * kCellWidth;
}

int TFrameLayout::GetMinVisibleSize() const
{
    // Starting at cell 10 keeps at least eleven cells, room for the ten blocks side by side. A
    // block placed in cell 14 raises the minimum to 15.
    int largest = 10;
    for (int k = 0; k < kBlockCount; ++k)
        if (IsBlockPlaced(k))
            largest = std::max(largest, Left(k) / kCellWidth);
    return largest + 1;
}

void TFrameLayout::ClearBlocks()
{
    // Each block goes back to its own column in the top row. Captions are kept, so a start block
    // still holds its last value.
    for (int k = 0; k < kBlockCount; ++k) {
        left_[static_cast<size_t>(k)] = k * kCellWidth;
        top_[static_cast<size_t>(k)] = 0;
    }
}

std::string TFrameLayout::ValueText(int index) const
{
    const std::string& c = Caption(index);
    // "Start1:" is seven characters long, so "Start1:0A-1F" gives "0A-1F". The shorter address and
    // length captions give an empty text.
    return c.size() > 7 ? c.substr(7, 5) : std::string();
}

TWYXFilterLine TFrameLayout::BlockToLine(int index) const
{
    TWYXFilterLine line;
    if (!IsBlockPlaced(index))
        return line;
    line.SetPosition(static_cast<uint8_t>(std::min(Left(index) / kCellWidth, kMaxCells - 1)));
    const std::string name = BlockNames.at(static_cast<size_t>(index));
    // The last character of the block name is the number and the rest the type: "Length2" becomes
    // "Length" and 2. SetType ignores letter case.
    line.SetType(name.substr(0, name.size() - 1), name.back() - '0');
    if (line.GetTypeName() == "start") {
        const std::string value = ValueText(index);
        if (value.size() == 2) {
            line.SetValueFlags(1);
            line.SetValue1(static_cast<uint8_t>(ZorvaBase::StringHexToInt(value)));
        } else {
            // Flag value 2 marks a pair: "0A-1F" is read as 0A from index 0 and 1F from index 3,
            // past the hyphen.
            line.SetValueFlags(2);
            line.SetValue1(static_cast<uint8_t>(ZorvaBase::StringHexToInt(value.substr(0, 2))));
            line.SetValue2(static_cast<uint8_t>(
                ZorvaBase::StringHexToInt(value.size() > 3 ? value.substr(3, 2) : "")));
        }
    }
    return line;
}

void TFrameLayout::ShowLine(const TWYXFilterLine& line)
{
    const int index = line.GetFieldCode();
    if (index >= kBlockCount)
        return;  // no block for that field code
    const auto k = static_cast<size_t>(index);
    const auto& b = line.Bytes();
    // A line of four zero bytes stands for an unused one, so its block returns to the top row
    // instead of being placed at cell 0.
    if (b[0] == 0 && b[1] == 0 && b[2] == 0 && b[3] == 0) {
        top_[k] = 0;
        return;
    }
    const int position = line.GetPosition();
    // One spare cell is kept to the right of the block: position 10 asks for 12 cells. Position
    // 255 asks for 257 and is held at 256.
    if (GetVisibleSize() < position + 2)
        SetVisibleSize(position + 2);
    top_[k] = kInUseTop;
    left_[k] = position * kCellWidth;
    if (line.GetTypeName() == "start") {
        char text[32];
        if (line.GetValueFlags() == 1)
            std::snprintf(text, sizeof text, "Start%d:%02X", line.GetTypeNum(), line.GetValue1());
        else
            std::snprintf(text, sizeof text, "Start%d:%02X-%02X", line.GetTypeNum(),
                          line.GetValue1(), line.GetValue2());
        caption_[k] = text;
    }
}

std::vector<TWYXFilterLine> TFrameLayout::Lines() const
{
    std::vector<TWYXFilterLine> lines;
    for (int k = 0; k < kBlockCount; ++k)
        if (IsBlockPlaced(k))
            lines.push_back(BlockToLine(k));
    return lines;
}

void TFrameLayout::ShowFilter(const TWYXFilter& filter)
{
    ClearBlocks();
    // Blocks must be cleared first, since SetVisibleSize does not go below the last placed block
    // and would otherwise keep the width of the filter shown before.
    SetVisibleSize(filter.FrameLength);
    for (int i = 0; i < filter.GetLineCount(); ++i)
        ShowLine(filter.GetLine(i));
}

bool TFrameLayout::IsCellOccupied(int x, int y) const
{
    // The bar covers y from 28 to 35 at any x, so the lower row, which starts at 36, is clear of
    // it.
    if (y >= kBevelTop && y < kBevelTop + kBevelHeight)
        return true;
    for (int k = 0; k < kBlockCount; ++k)
        if (x >= Left(k) && x < Left(k) + kCellWidth && y >= Top(k) && y < Top(k) + kBlockHeight)
            return true;
    return false;
}

void TFrameLayout::DragTo(int index, int x, int y)
{
    // Beyond the right end the area grows by whole cells to take the cell under the pointer.
    if (x >= width_ && width_ < kMaxCells * kCellWidth)
        width_ = std::min(x / kCellWidth + 1, kMaxCells) * kCellWidth;
    const int row = y > kInUseTop ? kInUseTop : 0;
    // The integer division snaps to the left edge of a cell: x = 130 gives 130 / 54 = 2 and so
    // 108. The clamp keeps a pointer outside the area on its first or last cell.
    const int column = std::clamp(x, 0, width_ - 1) / kCellWidth * kCellWidth;
    // The dragged block is counted as well, so a drag within its own cell ends here without a
    // change.
    if (IsCellOccupied(column, row))
        return;
    left_.at(static_cast<size_t>(index)) = column;
    top_.at(static_cast<size_t>(index)) = row;
}

TFrameLayout::TValueEntry TFrameLayout::EnterValue(int index, const std::string& answer)
{
    if (index < 0 || index > 3)
        return TValueEntry::Ignored;
    const std::string prefix = Caption(index).substr(0, 6);
    if (answer.size() == 2) {
        // The results are dropped: the calls are there to throw on a non-hex digit before the
        // caption is touched.
        ZorvaBase::StringHexToInt(answer);
    } else if (answer.size() == 5 && answer[2] == '-') {
        ZorvaBase::StringHexToInt(answer.substr(0, 2));
        ZorvaBase::StringHexToInt(answer.substr(3, 2));
    } else {
        return TValueEntry::InvalidFormat;
    }
    caption_[static_cast<size_t>(index)] = prefix + ":" + answer;
    return TValueEntry::Changed;
}

}  // namespace wyx
