// The link map of wyxmon.

#include "monitoring/MLinkMap.h"

#include <filesystem>

#include "drawing/DrawPanelCore.h"
#include "foundation/DebugLog.h"
#include "foundation/WellKnownIds.h"
#include "monitoring/MMonitor.h"
#include "platform/Convert.h"

namespace wyx {

namespace {

bool FileExists(const std::string& name)
{
    // The error_code overload makes a failed lookup count as a missing file instead of throwing.
    std::error_code error;
    return !name.empty() && std::filesystem::is_regular_file(name, error);
}

}  // namespace

// An unknown id gives a default-made modem rather than an error; UpdateModemIcon and UpdateMapLink
// then compare its NetworkID with the map's.
TMMTinyModem TMLinkMap::Modem(const std::string& id) const
{
    auto it = monitor_.ModemsByID.find(id);
    return it == monitor_.ModemsByID.end() ? TMMTinyModem{} : it->second;
}

void TMLinkMap::RefreshLinkMap(const std::string& networkId)
{
    // While the network stays the same, icons and links are kept and updated in place. A modem's X
    // and Y count only when its icon is created, so a refresh does not move existing icons.
    if (networkId != MapNetworkID) {
        MapNetworkID = networkId;
        map_.Clear();
    }
    LoadMapBackground();
    for (const auto& [id, modem] : monitor_.ModemsByID)
        UpdateModemIcon(modem);
    UpdateMapLinks();
    map_.ReDrawPlane();
}

void TMLinkMap::LoadMapBackground()
{
    const auto& backgrounds = monitor_.MapBackgrounds;
    netBackgroundSettings background;
    if (SelectedIndex >= 0 && static_cast<size_t>(SelectedIndex) < backgrounds.size())
        background = backgrounds[static_cast<size_t>(SelectedIndex)];
    if (background.FileName.empty()) {
        if (map_.Settings().UseBackgroundImage)
            map_.ClearBackgroundImage();
        background_.reset();
        return;
    }
    std::string file = background.FileName;
    if (!FileExists(file)) {
        const size_t slash = file.find_last_of("/\\");
        const std::string namePart = slash == std::string::npos ? file : file.substr(slash + 1);
        const size_t dirEnd = WorkingDir.find_last_of('/');
        // The fallback looks for the bare file name in WorkingDir up to its last slash. For
        // "maps\plan.png", a WorkingDir of "/data/wyx/" gives "/data/wyx/plan.png", but
        // "/data/wyx" without the final slash gives "/data/plan.png".
        file = (dirEnd == std::string::npos ? std::string() : WorkingDir.substr(0, dirEnd + 1)) + namePart;
        if (!FileExists(file))
            return;
    }
    // The file's size and time are taken before it is read: a change while it is read shows at
    // the next refresh.
    TdShownBackground wanted;
    wanted.File = file;
    std::error_code error;
    wanted.Bytes = std::filesystem::file_size(file, error);
    wanted.Written = std::filesystem::last_write_time(file, error).time_since_epoch().count();
    wanted.Width = background.Width;
    wanted.Height = background.Height;
    wanted.KeepAspect = background.KeepAspect;
    const bool same = background_ && background_->SameSource(wanted);
    // A picture that could not be read is not tried again at every refresh, only once its source
    // differs.
    if (same && background_->Failed)
        return;
    if (!same || !map_.Settings().UseBackgroundImage) {
        // Set before loading, so that an exception from LoadBackgroundImage leaves the mark in
        // place.
        wanted.Failed = true;  // until the picture is read
        background_ = wanted;
        map_.LoadBackgroundImage(file);
        // An unchanged picture already shown at the recorded size needs no work; if only the size
        // differs, it is scaled again below without being reread.
        background_->Failed = false;
    } else if (map_.GetBgSize() == background_->Shown) {
        return;
    }
    map_.bKeepBgAspectRatio = background.KeepAspect;
    map_.BGSize(TSize{background.Width, background.Height}, background.KeepAspect, true);
    // The size is read back from the map, because keeping the aspect ratio can make it differ from
    // the configured one.
    background_->Shown = map_.GetBgSize();
}

void TMLinkMap::UpdateModemIcon(const TMMTinyModem& modem)
{
    if (modem.NetworkID != MapNetworkID)
        return;
    std::string label = modem.Name;
    if (AdditionalInfo) {
        for (const auto& [key, entry] : monitor_.LatestValues) {
            if (entry.Target.ID != modem.ID)
                continue;
            // RSSI is left out because the link labels show it.
            if (entry.WYXID == kWyxNoId || entry.WYXID == kIdRssi || entry.WYXID == kIdLocalNoise || entry.WYXID == kIdTxPower)
                continue;
            label += " " + entry.GetStatusValueText();
        }
    }
    if (TDPIconObject* icon = map_.GetIconObject(modem.ID))
        icon->Label = label;
    else
        map_.CreateIcon(modem.ID, label, modem.X, modem.Y, 0);
}

void TMLinkMap::UpdateMapLinks()
{
    for (const auto& [first, second] : monitor_.Links)
        UpdateMapLink(first, second);
}

// The first match wins: red for errors, then yellow, green and gray. Errors and answers are looked
// up for the second modem only, so the order of the pair matters. A RetryCount of 2 or more is
// itself the limit, so 5 turns red at the sixth error; 0 or 1 uses 3 and turns red at the fourth.
TColor TMLinkMap::LinkColour(const std::string& first, const std::string& second) const
{
    const int retries = monitor_.Settings->RetryCount;
    const int limit = retries >= 2 ? retries : 3;
    auto errors = monitor_.ErrorCounts.find(second);
    if (errors != monitor_.ErrorCounts.end() && errors->second > limit)
        return kLinkRed;
    if (monitor_.FlaggedLinks.count({first, second}))
        return kLinkYellow;
    if (monitor_.AnsweredModems.count(second))
        return kLinkGreen;
    return kLinkGray;
}

std::string TMLinkMap::LinkSide(const std::string& modemId, uint16_t partnerAddress) const
{
    try {
        const TMMLogEntry entry = monitor_.FindLatestEntry(modemId, kIdRssi, false, partnerAddress);
        if (entry.Value.empty())
            return {};
        return FloatToStr(entry.GetNumericValue());
    } catch (const std::exception&) {
        return {};  // a side whose value is no number stays empty
    }
}

void TMLinkMap::UpdateMapLink(std::string first, std::string second)
{
    TMMTinyModem a = Modem(first);
    TMMTinyModem b = Modem(second);
    if (a.NetworkID != MapNetworkID)
        return;
    if (!map_.LinkExists(first, second)) {
        // The link may already be drawn the other way round. Ids and modems are swapped together,
        // so that colour and label follow the direction of the drawn link and no second link is
        // made.
        if (map_.LinkExists(second, first)) {
            std::swap(first, second);
            std::swap(a, b);
        } else {
            map_.CreateLink(first, second, "/");
        }
    }
    TDPLinkObject* link = map_.GetLinkObject(first, second);
    if (!link)
        return;
    link->Color = LinkColour(first, second);
    // Each side is looked up with the address of the modem at the other end; a side without a
    // value leaves its place beside the slash empty.
    link->Label = LinkSide(first, b.Address) + "/" + LinkSide(second, a.Address);
}

void TMLinkMap::UpdateMapForResult(const TMMLogEntry& result)
{
    // An RSSI result belongs to a pair of modems and changes their link; any other result can only
    // change the label of the target's icon.
    if (result.WYXID == kIdRssi)
        UpdateMapLink(result.Target.ID, result.Partner.ID);
    else
        UpdateModemIcon(Modem(result.Target.ID));
    map_.ReDrawPlane();
}

void TMLinkMap::MarkAlarmOnMap(const TMMLogEntry& result)
{
    if (TDPIconObject* icon = map_.GetIconObject(result.Target.ID))
        icon->ImageIndex = icon->ImageIndex % 4 + 4;
    map_.ReDrawPlane();
}

void TMLinkMap::ClearAlarmMarks()
{
    for (uint32_t i = 0; i < map_.u32GetIconCount(); ++i)
        if (TDPIconObject* icon = map_.GetIconObjectByIndex(i))
            icon->ImageIndex %= 4;
    for (uint32_t i = 0; i < map_.u32GetLinkCount(); ++i)
        if (TDPLinkObject* link = map_.GetLinkObjectByIndex(i))
            link->Color = map_.Settings().Color_Link;
}

}  // namespace wyx
