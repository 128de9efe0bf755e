#include "serialserver/CommPortHolder.h"

#include <algorithm>

#include "foundation/DebugLog.h"
#include "serialserver/ServerLog.h"

namespace wyx {

namespace {

struct Registry {
    std::mutex lock;
    std::vector<std::unique_ptr<TCommPortHolder>> holders;
};

// Left to the end of the process on purpose: holders still open then are not closed from a
// static destructor, after the device layer may already be gone.
Registry& TheRegistry()
{
    static Registry* registry = new Registry;
    return *registry;
}

// Removes the holder from the registry (registry lock held) and hands over its ownership.
std::unique_ptr<TCommPortHolder> TakeOut(TCommPortHolder* holder)
{
    auto& holders = TheRegistry().holders;
    auto it = std::find_if(holders.begin(), holders.end(), [&](const auto& h) { return h.get() == holder; });
    if (it == holders.end())
        return nullptr;
    std::unique_ptr<TCommPortHolder> owned = std::move(*it);
    holders.erase(it);
    return owned;
}

}  // namespace

TCommPortHolder::TCommPortHolder(std::string_view portName) : port_(std::make_unique<TSerialPort>(portName))
{
    if (TrafficDebugEnabled())
        DebugLog("TCommPortHolder( ) constructor");
}

TCommPortHolder::~TCommPortHolder()
{
    if (TrafficDebugEnabled())
        DebugLog("~TCommPortHolder( )");
    port_->Close();
    ServerLog("Com Port " + port_->GetPortName() + " Closed");
}

int32_t TCommPortHolder::Addref()
{
    if (TrafficDebugEnabled())
        DebugLog("TCommPortHolder::Addref( )");
    return ++references_;
}

int32_t TCommPortHolder::Release()
{
    if (TrafficDebugEnabled())
        DebugLog("TCommPortHolder::Release()");
    return --references_;
}

std::string TCommPortHolder::GetStatusText() const
{
    if (!port_)
        return {};
    if (!port_->IsOpen())
        return "Closed";
    if (references_ == 1)
        return "Open";
    return "Open_x" + std::to_string(references_);
}

bool CommIs::operator()(const TCommPortHolder* holder) const
{
    return holder && holder->GetPort() && holder->GetPort()->GetPortName() == name;
}

std::mutex& CommPortHoldersLock()
{
    return TheRegistry().lock;
}

std::vector<std::unique_ptr<TCommPortHolder>>& CommPortHolders()
{
    return TheRegistry().holders;
}

TCommPortHolder* FindCommPortHolder(std::string_view portName)
{
    const CommIs is{std::string(portName)};
    for (const auto& holder : TheRegistry().holders)
        if (is(holder.get()))
            return holder.get();
    return nullptr;
}

TCommPortHolderRef::TCommPortHolderRef(std::string_view portName, int32_t keepOpenSeconds)
{
    std::lock_guard<std::mutex> guard(CommPortHoldersLock());
    TCommPortHolder* holder = FindCommPortHolder(portName);
    if (!holder) {
        auto created = std::make_unique<TCommPortHolder>(portName);
        created->SetKeepOpenCountdown(keepOpenSeconds);
        holder = created.get();
        TheRegistry().holders.push_back(std::move(created));
    }
    holder->Addref();
    holder_ = holder;
}

TCommPortHolderRef& TCommPortHolderRef::operator=(TCommPortHolderRef&& other) noexcept
{
    if (this != &other) {
        Reset();
        holder_ = std::exchange(other.holder_, nullptr);
    }
    return *this;
}

void TCommPortHolderRef::Reset() noexcept
{
    TCommPortHolder* holder = std::exchange(holder_, nullptr);
    if (!holder)
        return;
    std::unique_ptr<TCommPortHolder> doomed;
    {
        std::lock_guard<std::mutex> guard(CommPortHoldersLock());
        // A port that is not open has nothing to keep open: a failed open leaves no holder.
        const bool unused = holder->Release() <= 0;
        if (unused && (holder->GetKeepOpenCountdown() <= 0 || !holder->GetPort()->IsOpen())) {
            if (TrafficDebugEnabled())
                DebugLog("~TCommPortMuxer() : deleting holder");
            doomed = TakeOut(holder);
        }
    }
    // Deleted outside the registry lock: closing the port waits for its reader thread.
}

bool SweepCommPortHolders(int32_t keepOpenSeconds)
{
    std::unique_ptr<TCommPortHolder> doomed;
    {
        std::lock_guard<std::mutex> guard(CommPortHoldersLock());
        for (const auto& holder : TheRegistry().holders) {
            if (holder->GetReferences() > 0) {
                holder->SetKeepOpenCountdown(keepOpenSeconds);
                continue;
            }
            holder->SetKeepOpenCountdown(holder->GetKeepOpenCountdown() - 1);
            if (holder->GetKeepOpenCountdown() > 0)
                continue;
            // An unused holder's lock is free; should it not be, leave the holder for the next tick
            // rather than make the window's thread wait.
            if (!holder->GetLock().try_lock())
                continue;
            holder->GetLock().unlock();
            doomed = TakeOut(holder.get());
            break;
        }
    }
    return doomed != nullptr;
}

}  // namespace wyx
