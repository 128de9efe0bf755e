// The trend series of the loaded system.

#include "monitoring/MGraphs.h"

#include <algorithm>
#include <random>

#include "foundation/WYXIds.h"
#include "protocol/WYXIdentifiers.h"

namespace wyx {

TMGraphs::~TMGraphs()
{
    ClearGraphs();
}

// The order matters: panels hold raw pointers to the series this map owns, so they let go before
// the map destroys them. SelectedSeries points into the same map and would dangle if it were kept.
void TMGraphs::ClearGraphs()
{
    for (auto& [key, series] : SeriesByKey) {
        // A panel's RemoveAllSeries takes itself out of series->Panels, so work on a copy.
        const std::vector<IScopePanel*> panels = series->Panels;
        for (IScopePanel* panel : panels)
            panel->RemoveAllSeries();
    }
    SeriesByKey.clear();
    SelectedSeries = nullptr;
    ++Generation;
}

void TMGraphs::CreateSeries(const std::map<std::string, TMPollItem>& items, int maxPoints, uint32_t seed)
{
    ClearGraphs();
    std::mt19937 random(seed);
    std::uniform_int_distribution<uint32_t> colour(0, 0xFFFFFE);
    for (const auto& [key, item] : items) {
        auto series = std::make_unique<TScopeSeries>(key);
        series->PollItem = item;
        // One draw per series in key order: the same items and seed repeat the colours, while an
        // added key shifts the colours of the keys after it.
        const uint32_t c = colour(random);
        series->SetLineColor(c);
        series->SetHiliteColor(c);
        series->SetShowHilites(true);
        series->UnitText = TWYXIdentifiers::GetUnit(item.WYXID);
        series->SetMaxPoints(maxPoints);
        SeriesByKey[key] = std::move(series);
    }
}

void TMGraphs::SortAllSeries()
{
    for (auto& [key, series] : SeriesByKey)
        series->SortByTime();
}

TScopeSeries* TMGraphs::SeriesAt(int index, std::string* key) const
{
    // The negative test also catches the header, since row 0 becomes index -1, and it must precede
    // the cast to size_t. When null is returned, *key is left untouched.
    if (index < 0 || static_cast<size_t>(index) >= SeriesByKey.size())
        return nullptr;
    auto it = std::next(SeriesByKey.begin(), index);
    if (key)
        *key = it->first;
    return it->second.get();
}

TScopeSeries* TMGraphs::Find(const std::string& key) const
{
    auto it = SeriesByKey.find(key);
    return it == SeriesByKey.end() ? nullptr : it->second.get();
}

// Groups appear in the order their WYX ID is first met in key order, not sorted by ID. With no
// series, "All in one" still gives one empty group, while grouping by WYX ID gives none.
std::vector<TMScopeGroup> TMGraphs::Arrange(bool byWyxId) const
{
    std::vector<TMScopeGroup> groups;
    if (!byWyxId) {
        TMScopeGroup all{"ScopeAll", {}};
        for (const auto& [key, series] : SeriesByKey)
            all.Series.push_back(series.get());
        groups.push_back(std::move(all));
        return groups;
    }
    for (const auto& [key, series] : SeriesByKey) {
        const std::string scopeKey = "Scope" + WyxIdToString(series->PollItem.WYXID);
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const TMScopeGroup& g) { return g.ScopeKey == scopeKey; });
        if (it == groups.end())
            it = groups.insert(groups.end(), TMScopeGroup{scopeKey, {}});
        it->Series.push_back(series.get());
    }
    return groups;
}

void TMGraphs::SelectRow(int row)
{
    if (SelectedSeries) {
        SelectedSeries->SetLineWidth(1);
        SelectedSeries->RepaintPanels();
    }
    // The header or a row past the end gives null here, so selecting it just clears the old
    // selection.
    SelectedSeries = SeriesOfRow(row);
    if (SelectedSeries) {
        SelectedSeries->SetLineWidth(3);
        SelectedSeries->RepaintPanels();
    }
}

void TMGraphs::ShowAll(bool visible)
{
    for (auto& [key, series] : SeriesByKey)
        series->Visible = visible;
}

// Visibility is only ever added here, so showing one modem alone takes ShowAll(false) first.
void TMGraphs::ShowModem(const std::string& targetId)
{
    for (auto& [key, series] : SeriesByKey)
        if (series->PollItem.TargetID == targetId)
            series->Visible = true;
}

void TMGraphs::ShowWyxId(WyxId id)
{
    for (auto& [key, series] : SeriesByKey)
        if (series->PollItem.WYXID == id)
            series->Visible = true;
}

namespace {

// The length of text without its last character (a whole UTF-8 sequence).
size_t WithoutLastCharacter(const std::string& text, size_t length)
{
    if (length == 0)
        return 0;
    --length;
    // Bytes of the form 10xxxxxx continue a character; stepping back over them reaches its first
    // byte. For an "a" followed by a two-byte character, length 3 goes to 2, then 1.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return length;
}

}  // namespace

std::string FitTextToWidth(const std::string& text, int width, const std::function<int(const std::string&)>& textWidth)
{
    const int room = width - 5;
    if (text.empty() || textWidth(text) <= room)
        return text;
    // The longest prefix that fits, found by halving: the width of a prefix grows with its length.
    size_t fits = 0;
    size_t tooLong = text.size();
    // Throughout the loop the prefix of length fits is taken to fit and that of length tooLong is
    // not; both lie on character boundaries, so no measured prefix splits a character.
    while (true) {
        size_t mid = fits + (tooLong - fits) / 2;
        while (mid > fits && (static_cast<unsigned char>(text[mid]) & 0xC0) == 0x80)
            --mid;
        if (mid == fits) {
            // No character boundary between the two: step to the next boundary above fits.
            mid = fits + 1;
            while (mid < tooLong && (static_cast<unsigned char>(text[mid]) & 0xC0) == 0x80)
                ++mid;
            // No boundary is left between the two lengths, so fits is the longest prefix that
            // fits.
            if (mid >= tooLong)
                break;
        }
        if (textWidth(text.substr(0, mid)) <= room)
            fits = mid;
        else
            tooLong = mid;
    }
    // The dropped character makes room for the dots. With "abcdef" at 10 pixels a character and
    // width 45, room is 40, fits ends at 4 and the result is "abc..". When nothing fits, just ".."
    // remains.
    return text.substr(0, WithoutLastCharacter(text, fits)) + "..";
}

void FitGridColumnWidths(int clientWidth, std::vector<int>& widths)
{
    // For a client width of 203 and middle columns of 50, 40 pixels, the last column gets 200 - 12
    // - 12 - 50 - 40 = 86.
    int w = clientWidth - 3;
    for (size_t c = 0; c < widths.size(); ++c) {
        if (c == gcVisible || c == gcColour) {
            widths[c] = 12;
            w -= 12;
        } else if (c + 1 < widths.size()) {
            w -= widths[c];
        } else if (w > 0) {
            widths[c] = w;
        }
    }
}

}  // namespace wyx
