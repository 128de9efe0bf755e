#pragma once
// The filter editor's Filter page without its window: the text of each field shown for a filter
// and read back into it, and the frame layout of the field blocks on byte cells.

#include <array>
#include <string>
#include <vector>

#include "filter/WYXFilter.h"

namespace wyx {

// The six flag ticks of the page, in their order on the page.
struct TFilterPageFlag {
    uint16_t bit;
    const char* caption;
};
constexpr int kFilterPageFlagCount = 6;
extern const std::array<TFilterPageFlag, kFilterPageFlagCount> kFilterPageFlags;

// The texts of the page's fields.
struct TFilterPageFields {
    std::string Id, Name, MaxLen, LengthOffset, EndCharCount, Endchars, DiscardFromStart,
        Extension, SendTo, Discard;
    std::array<bool, kFilterPageFlagCount> Flags{};
};

// Bytes as "\" and two upper-case hex digits each, without separators.
std::string ByteListText(const uint8_t* bytes, int count);
// End characters 0 up to count (at most 4) of the filter in the byte list form.
std::string EndCharsText(const TWYXFilter& filter, int count);

TFilterPageFields FilterToPageFields(const TWYXFilter& filter);
// Rebuilds the filter from the fields: cleared first, then name, Id, numbers (their low bits),
// the reserved bytes, end characters, flags (extension_on when any extension byte is set), the
// lines and the frame length. A number that is no integer throws EConvertError; a non-hex
// reserved byte, and a name or Id that no modem takes (TWYXFilter::ModemRefusal), throw
// Exception. A throw leaves the filter as it was.
void ApplyPageFields(const TFilterPageFields& fields, const std::vector<TWYXFilterLine>& lines,
                     int frameLength, TWYXFilter& filter);

// The field blocks on the frame's byte cells: ten blocks (start 1-4, address 1-4, length 1-2,
// in field-code order), each in the "Available" row (top 0) or the "In use" row, where the cell
// under it is the match line's position. Start blocks carry their expected value in the caption.
class TFrameLayout {
public:
    static constexpr int kCellWidth = 54;
    static constexpr int kBlockHeight = 28;
    static constexpr int kBevelTop = 28;
    static constexpr int kBevelHeight = 8;
    static constexpr int kInUseTop = kBlockHeight + kBevelHeight;
    static constexpr int kBlockCount = 10;
    // A line's position is one byte: cells 0 to 255.
    static constexpr int kMaxCells = 256;
    static const std::array<const char*, kBlockCount> BlockNames;

    TFrameLayout();

    int Left(int index) const { return left_.at(static_cast<size_t>(index)); }
    int Top(int index) const { return top_.at(static_cast<size_t>(index)); }
    const std::string& Caption(int index) const { return caption_.at(static_cast<size_t>(index)); }
    int Width() const { return width_; }

    // n raised to GetMinVisibleSize, limited to kMaxCells.
    void SetVisibleSize(int n);
    int GetVisibleSize() const { return width_ / kCellWidth; }
    int GetMinVisibleSize() const;
    void ClearBlocks();
    bool IsBlockPlaced(int index) const { return Top(index) > 0; }
    TWYXFilterLine BlockToLine(int index) const;
    void ShowLine(const TWYXFilterLine& line);
    // The lines of every placed block, in block order.
    std::vector<TWYXFilterLine> Lines() const;
    // Shows the filter's lines with its frame length as the visible size.
    void ShowFilter(const TWYXFilter& filter);

    // The dragged block follows the pointer (x, y in the cell area's coordinates): the area widens
    // by whole cells under a pointer beyond its right end, and the block snaps to the cell and
    // row under the pointer unless another block stands there.
    void DragTo(int index, int x, int y);
    // The cell at (x, y) is covered by a block or the bar between the rows.
    bool IsCellOccupied(int x, int y) const;

    // The expected-value text of a start block (the caption after "StartN:").
    std::string ValueText(int index) const;
    enum class TValueEntry { Ignored, Changed, InvalidFormat };
    // A typed value for a start block: two hex digits, or two, "-", two. Other blocks ignore it;
    // another shape gives InvalidFormat; a non-hex digit throws the hex reader's Exception. The
    // caption changes only on Changed.
    TValueEntry EnterValue(int index, const std::string& answer);

private:
    std::array<int, kBlockCount> left_{};
    std::array<int, kBlockCount> top_{};
    std::array<std::string, kBlockCount> caption_{};
    int width_ = 0;
};

}  // namespace wyx
