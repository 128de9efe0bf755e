#include "serialserver/CommPortHolder.h"

#include <algorithm>
#include <condition_variable>

#include "foundation/DebugLog.h"
#include "serialserver/ServerLog.h"

namespace wyx {

namespace {

struct Registry {
    std::mutex lock;
    std::vector<std::unique_ptr<TCommPortHolder>> holders;
    // Names of the ports whose holder has left the registry and is still closing the port (once
    // per such holder), and the signal that one of them is closed.
    std::vector<std::string> closing;
    std::condition_variable closed;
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

// A holder taken out of the registry. It is deleted, which closes its port, when this goes,
// outside the registry lock; until then its port's name counts as closing.
class TClosingHolder {
public:
    TClosingHolder() = default;
    TClosingHolder(const TClosingHolder&) = delete;
    TClosingHolder& operator=(const TClosingHolder&) = delete;
    ~TClosingHolder()
    {
        if (!owned_)
            return;
        owned_.reset();
        Registry& registry = TheRegistry();
        std::lock_guard<std::mutex> guard(registry.lock);
        registry.closing.erase(std::find(registry.closing.begin(), registry.closing.end(), name_));
        registry.closed.notify_all();
    }

    // Registry lock held.
    void Take(TCommPortHolder* holder)
    {
        owned_ = TakeOut(holder);
        if (!owned_)
            return;
        name_ = owned_->GetPort()->GetPortName();
        TheRegistry().closing.push_back(name_);
    }
    explicit operator bool() const { return owned_ != nullptr; }

private:
    std::unique_ptr<TCommPortHolder> owned_;
    std::string name_;
};

}  // namespace

TCommPortHolder::TCommPortHolder(std::string_view portName) : port_(std::make_unique<TSerialPort>(portName))
{
    DebugLog("TCommPortHolder( ) constructor");
}

TCommPortHolder::~TCommPortHolder()
{
    DebugLog("~TCommPortHolder( )");
    port_->Close();
    ServerLog("Com Port " + port_->GetPortName() + " Closed");
}

int32_t TCommPortHolder::Addref()
{
    DebugLog("TCommPortHolder::Addref( )");
    return ++references_;
}

int32_t TCommPortHolder::Release()
{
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
    TClosingHolder doomed;
    {
        std::lock_guard<std::mutex> guard(CommPortHoldersLock());
        // A port that is not open has nothing to keep open: a failed open leaves no holder.
        const bool unused = holder->Release() <= 0;
        if (unused && (holder->GetKeepOpenCountdown() <= 0 || !holder->GetPort()->IsOpen())) {
            DebugLog("~TCommPortMuxer() : deleting holder");
            doomed.Take(holder);
        }
    }
    // Deleted outside the registry lock: closing the port waits for its reader thread.
}

bool SweepCommPortHolders(int32_t keepOpenSeconds)
{
    TClosingHolder doomed;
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
            doomed.Take(holder.get());
            break;
        }
    }
    return static_cast<bool>(doomed);
}

bool WaitForPortClosed(std::string_view portName, std::chrono::milliseconds timeout)
{
    Registry& registry = TheRegistry();
    std::unique_lock<std::mutex> lock(registry.lock);
    return registry.closed.wait_for(lock, timeout, [&] {
        return std::find(registry.closing.begin(), registry.closing.end(), portName) == registry.closing.end();
    });
}

}  // namespace wyx
