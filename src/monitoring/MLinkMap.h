#pragma once
// The link map of wyxmon over the drawing control's model: one network at a time, an icon per
// modem where the system file puts it (labelled with its latest diagnostics when asked), a link
// per radio link coloured by the state of its modems and labelled with the latest link levels in
// both directions, alarm pictures, and the network's background picture.

#include <cstdint>
#include <optional>
#include <string>

#include "drawing/DrawTypes.h"
#include "model/MLogEntry.h"

namespace wyx {

class TDrawPanelCore;
class TMMonitor;

// The link colours.
inline constexpr TColor kLinkGray = RGBToColor(128, 128, 128);
inline constexpr TColor kLinkGreen = RGBToColor(0, 128, 0);
inline constexpr TColor kLinkYellow = RGBToColor(255, 255, 0);
inline constexpr TColor kLinkRed = RGBToColor(255, 0, 0);

class TMLinkMap {
public:
    TMLinkMap(TMMonitor& monitor, TDrawPanelCore& map) : monitor_(monitor), map_(map) {}

    // Shows the network (emptying the map first when it is another one), its background, its
    // modems and links, and redraws.
    void RefreshLinkMap(const std::string& networkId);
    // The background of the selected network: its file, or the file of that name in the working
    // folder; neither leaves the background as it is. The picture is read only when the file, its
    // size or time, or the network's size settings differ from what the map shows; otherwise the
    // map keeps it (and only its size is set again when it was changed on the map). A file that is
    // no picture raises Exception once; it is tried again when it changes.
    void LoadMapBackground();
    void UpdateModemIcon(const TMMTinyModem& modem);
    void UpdateMapLinks();
    void UpdateMapLink(std::string first, std::string second);
    void UpdateMapForResult(const TMMLogEntry& result);
    void MarkAlarmOnMap(const TMMLogEntry& result);
    // Normal pictures and the map's link colour everywhere; no repaint.
    void ClearAlarmMarks();
    // The colour of the link from first to second by the state of the result tables.
    TColor LinkColour(const std::string& first, const std::string& second) const;

    std::string MapNetworkID;
    // "Show diagnostics on labels".
    bool AdditionalInfo = false;
    // The selector's index (for the background) and the working folder the set-up tool keeps.
    int SelectedIndex = -1;
    std::string WorkingDir;

private:
    // The background the map shows (or failed to show): the file, its size and time when it was
    // read, the size settings it was shown with and the size the map got.
    struct TdShownBackground {
        std::string File;
        uintmax_t Bytes = 0;
        int64_t Written = 0;
        int Width = 0;
        int Height = 0;
        bool KeepAspect = false;
        bool Failed = false;
        TSize Shown;
        bool SameSource(const TdShownBackground& other) const
        {
            return File == other.File && Bytes == other.Bytes && Written == other.Written && Width == other.Width &&
                   Height == other.Height && KeepAspect == other.KeepAspect;
        }
    };

    TMMTinyModem Modem(const std::string& id) const;
    std::string LinkSide(const std::string& modemId, uint16_t partnerAddress) const;

    TMMonitor& monitor_;
    TDrawPanelCore& map_;
    std::optional<TdShownBackground> background_;
};

}  // namespace wyx
