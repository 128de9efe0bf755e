// The system: its networks, lookups by object ID, modified state, name and clearing.

#include "model/MSystem.h"

// PCRE2 wants the code unit width defined before its header; 8 makes the unsuffixed names mean the
// 8-bit functions, which fit the bytes of std::string.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>

#include "foundation/DebugLog.h"
#include "foundation/ObjectId.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MProperty.h"

namespace wyx {

namespace {

// A name is one or more characters, none of them < > \ | / : or the double quote.
constexpr const char* kValidNamePattern = R"(^[^<>\\|/:"]+$)";

// The compiled pattern, made once and shared: matching only reads it.
class TNamePattern {
public:
    TNamePattern()
    {
        int error = 0;
        PCRE2_SIZE offset = 0;
        // No UTF option is given, so the pattern tests single bytes. If compiling fails, code_
        // stays null and Matches refuses every name.
        code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kValidNamePattern), PCRE2_ZERO_TERMINATED, 0,
                              &error, &offset, nullptr);
    }
    ~TNamePattern() { pcre2_code_free(code_); }
    // The object owns code_; a copy would free the same compiled pattern twice.
    TNamePattern(const TNamePattern&) = delete;
    TNamePattern& operator=(const TNamePattern&) = delete;

    bool Matches(const std::string& text) const
    {
        if (!code_)
            return false;
        pcre2_match_data* match = pcre2_match_data_create_from_pattern(code_, nullptr);
        if (!match)
            return false;
        // The length is passed explicitly, so a null byte inside the name does not end the test
        // early. A negative result means no match or an error, and both count as an invalid name.
        const int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0,
                                   match, nullptr);
        pcre2_match_data_free(match);
        return rc >= 0;
    }

private:
    pcre2_code* code_ = nullptr;
};

}  // namespace

TMSystem::TMSystem()
    : TMSubject(MakeObjectId(kObjectTypeSystem)),
      MonitoringSettings(std::make_unique<TMMonitoringSettings>()),
      CheckThread(MakeCheckThread())
{
    DebugLog("system created");
}

TMSystem::TMSystem(std::string objectId, std::string name, std::unique_ptr<TMMonitoringSettings> settings,
                   TNetworkList networks)
    : TMSubject(std::move(objectId)),
      Networks(std::move(networks)),
      MonitoringSettings(settings ? std::move(settings) : std::make_unique<TMMonitoringSettings>()),
      Name(std::move(name)),
      CheckThread(MakeCheckThread())
{
    // The networks were built elsewhere and do not yet report to this system. ResetModified comes
    // last, so that the state just taken over becomes the baseline for later changes.
    for (auto& network : Networks)
        Adopt(*network);
    ResetModified();
}

TMSystem::~TMSystem()
{
    // The order matters. With notifications off, the CheckNetworks call that Clear reaches through
    // SetModified returns before HoldCheck, so this system cannot enter the held list again after
    // ForgetHeldCheck. The thread is stopped before the networks go, because its callback works on
    // them.
    SetNotifyEnabled(false);
    CheckThread->Stop();
    ForgetHeldCheck();
    Clear();
}

std::unique_ptr<TMSystemThread> TMSystem::MakeCheckThread()
{
    // The callback keeps a plain pointer to this system, which is why the destructor stops the
    // thread first. The to-do list is rebuilt before CheckNetworks, whose notifications redraw the
    // views.
    return std::make_unique<TMSystemThread>([this] {
        BuildTodoList();
        CheckNetworks();
    });
}

void TMSystem::Adopt(TMNetwork& network)
{
    network.SetOnChange([this] { RequestNetworkCheck(); });
}

// ---- networks ----

TMNetwork* TMSystem::AddNetwork(bool notify)
{
    auto network = std::make_unique<TMNetwork>();
    Adopt(*network);
    Networks.push_back(std::move(network));
    if (notify)
        Notify();
    // The deque holds owning pointers, so the returned address stays valid while other networks
    // are added or removed, until this network itself is deleted.
    return Networks.back().get();
}

TMNetwork* TMSystem::FindNetwork(const std::string& objectId) const
{
    const int index = IndexOfNetwork(objectId);
    return index < 0 ? nullptr : Networks[static_cast<size_t>(index)].get();
}

TMNetwork* TMSystem::GetNetwork(unsigned index) const
{
    return index < Networks.size() ? Networks[index].get() : nullptr;
}

int TMSystem::IndexOfNetwork(const std::string& objectId) const
{
    // The first match wins when two networks share an ID, and the comparison is exact, case
    // included.
    for (size_t i = 0; i < Networks.size(); ++i)
        if (Networks[i]->ObjectId == objectId)
            return static_cast<int>(i);
    return -1;
}

void TMSystem::DeleteNetwork(const std::string& objectId)
{
    const int index = IndexOfNetwork(objectId);
    if (index < 0)
        return;
    // Erasing destroys the network, and objectId may refer to that network's own ID, so it must
    // not be read from here on. The mark is set before the request and Notify, so both already
    // meet a modified system.
    Networks.erase(Networks.begin() + index);
    Modified = true;
    RequestNetworkCheck();
    Notify();
}

void TMSystem::DeleteNetworks()
{
    while (!Networks.empty())
        Networks.pop_front();
}

// ---- lookups across networks ----

TMModem* TMSystem::FindModem(const std::string& objectId, TMNetwork** network) const
{
    for (const auto& candidate : Networks) {
        TMModem* found = candidate->FindModem(objectId);
        TMModem* prototype = candidate->GetPrototype();
        // Within one network an ordinary modem wins over a prototype with the same ID; across
        // networks the earlier network wins.
        if (!found && prototype && prototype->ObjectId == objectId)
            found = prototype;
        if (!found)
            continue;
        // Written only on success: after a null return the caller's variable still holds what it
        // held before.
        if (network)
            *network = candidate.get();
        return found;
    }
    return nullptr;
}

TMProperty* TMSystem::FindProperty(const std::string& objectId, TMNetwork** network, TMModem** modem) const
{
    for (const auto& candidate : Networks) {
        std::vector<TMModem*> modems;
        for (const auto& m : candidate->GetModems())
            modems.push_back(m.get());
        // The prototype goes last, so a property of an ordinary modem is found before one of the
        // prototype with the same ID.
        if (TMModem* prototype = candidate->GetPrototype())
            modems.push_back(prototype);
        for (TMModem* m : modems) {
            TMProperty* property = m->Properties.FindByObjectId(objectId);
            if (!property)
                continue;
            if (network)
                *network = candidate.get();
            if (modem)
                *modem = m;
            return property;
        }
    }
    return nullptr;
}

int TMSystem::GetModemCount() const
{
    int count = 0;
    for (const auto& network : Networks)
        count += network->GetModemCount();
    return count;
}

// ---- modified state, name and file ----

bool TMSystem::IsModified() const
{
    if (Modified || MonitoringSettings->IsModified())
        return true;
    return std::any_of(Networks.begin(), Networks.end(), [](const auto& network) { return network->IsModified(); });
}

void TMSystem::ResetModified()
{
    Modified = false;
    // The snapshot makes the present settings the saved state. All three levels must be reset,
    // since IsModified reports true if one of them has a change.
    MonitoringSettings->TakeSnapshot();
    for (auto& network : Networks)
        network->ResetModified();
}

void TMSystem::SetModified(bool modified)
{
    Modified = modified;
    // This check runs directly in the caller's thread, not through CheckThread, so call it from
    // the GUI thread. While notifications are off, only the mark changes.
    CheckNetworks();
}

void TMSystem::SetName(const std::string& name)
{
    Name = name;
    Modified = true;
}

bool TMSystem::IsSettingsShown() const
{
    return MonitoringSettings->GetSettingsShown();
}

void TMSystem::SetSettingsShown(bool shown)
{
    MonitoringSettings->SetSettingsShown(shown);
}

void TMSystem::Clear()
{
    // Switched off so that the steps below do not run a check on a half-cleared system.
    SetNotifyEnabled(false);
    ClearTodoList();
    DeleteNetworks();
    MonitoringSettings->Clear();
    SetFileName("");
    SetName(kUnnamedSystem);
    // Must follow SetName, which sets the mark even for the default name.
    SetModified(false);
    SetSettingsShown(true);
    // Switched on whatever the state was before the call; a caller that had notifications off must
    // switch them off again.
    SetNotifyEnabled(true);
}

bool TMSystem::IsValidName(const std::string& name)
{
    // Compiled on the first call and kept for the rest of the run; C++ makes this initialisation
    // happen once even when threads call together.
    static const TNamePattern pattern;
    return pattern.Matches(name);
}

}  // namespace wyx
