/*
 * Runs one operation against a modem through a borrowed communication module, which must outlive
 * the object. Both constructors keep a copy of the module's connection, then let Init check and
 * open it; the destructor closes the module and puts that copy back. In between, reads take one of
 * two paths. GetAllSettings asks the modem which IDs it supports, parses the answers and fetches
 * the values one by one. GetAllValues starts a listing in the module and pulls values until the
 * end flag is set, so GetNextValue belongs after StartGetAll.
 */
#include "operations/WYXOperations.h"

#include "devices/MDeviceModel.h"
#include "foundation/DebugLog.h"
#include "foundation/TextHelpers.h"
#include "foundation/WYXIds.h"
#include "foundation/WellKnownIds.h"
#include "platform/Convert.h"
#include "platform/Exception.h"

namespace wyx {

namespace {

bool IsCompatibleWithVq(const std::string& model)
{
    return TMDeviceModel::GetModel("ZORVAMAX VQ")->IsCompatible(model);
}

}  // namespace

TWYXOperations::TWYXOperations(TWYXCommModule* comm) : comm_(comm)
{
    // A null module is let through here, so that Init can report it with an exception.
    if (TrafficDebugEnabled())
        DebugLog("TWYXOperations(p_comm)");
    if (comm_)
        kept_ = *comm_;
    Init();
}

TWYXOperations::TWYXOperations(TWYXCommModule* comm, const TWYXConnection* connection) : comm_(comm)
{
    if (TrafficDebugEnabled())
        DebugLog("TWYXOperations(p_comm, p_conn)");
    if (comm_) {
        // The copy has to be taken before SetConnection below, or the module's former settings
        // would be lost.
        kept_ = *comm_;
        if (connection && connection->ConnectionMode == cmOwn)
            comm_->SetConnection(*connection);
    }
    Init();
}

void TWYXOperations::Init()
{
    if (TrafficDebugEnabled())
        DebugLog("TWYXOperations::Init()");
    // This check stays outside the try block because the handler itself uses comm_.
    if (!comm_)
        throw Exception("NULL CommModule given to TWYXOperations()");
    try {
        if (!comm_->IsValid())
            throw Exception("Connection settings are not valid");
        TWYXDummyProgress progress;
        comm_->Open(comm_->CommandMode, progress, true);
    } catch (...) {
        // A failed start leaves nothing behind: no open session, no borrowed settings.
        comm_->Close();
        comm_->SetConnection(kept_);
        throw;
    }
}

// Runs only after a constructor has completed, so comm_ is not null here.
TWYXOperations::~TWYXOperations()
{
    if (TrafficDebugEnabled())
        DebugLog("~TWYXOperations()");
    // An exception that escaped a destructor would end the program, so a failed close is only
    // logged and the settings are still restored below.
    try {
        comm_->Close();
    } catch (const std::exception& e) {
        DebugLog(std::string("~TWYXOperations: ") + e.what());
    }
    comm_->SetConnection(kept_);
}

TWYXValue TWYXOperations::GetValue(uint16_t address, uint16_t id)
{
    return TWYXValue(id, comm_->GetValue(address, id));
}

// Returns one entry for each requested ID, in the same order. A failed read is logged and yields
// "[unsupported]", so one bad ID does not end the run; Step is outside the try, so whatever it
// throws does.
TdWYXValues TWYXOperations::GetValues(uint16_t address, const TdWYXValues& ids, TWYXProgressTracker& progress)
{
    TdWYXValues result;
    for (const TWYXValue& requested : ids) {
        progress.Step("Getting values");
        try {
            result.push_back(GetValue(address, requested.ID));
        } catch (...) {
            DebugLog("TWYXOperations::GetValues " + WyxIdToString(requested.ID) + ": " + CurrentExceptionText());
            result.emplace_back(requested.ID, "[unsupported]");
        }
    }
    return result;
}

// The result holds the model, then the block count, then the blocks. Unlike in GetValues, a failed
// read here propagates to the caller.
TdWYXValues TWYXOperations::GetSupportedIDs(uint16_t address, TWYXProgressTracker& progress)
{
    TdWYXValues list;
    if (!comm_)
        return list;
    list.push_back(GetValue(address, kIdModel));
    progress.Step("Modem model: " + list.back().Value);
    progress.Step("Getting supported value ID:s");
    list.push_back(GetValue(address, kIdSupportedBlockCount));
    progress.Step();
    const int m = StrToInt(list.back().Value);
    // Three steps are already done, and one follows for each block: 4 blocks give a maximum of 7.
    progress.SetMax(m + 3);
    // The second condition keeps the ID within 16 bits, so the cast below can't wrap round to a
    // low ID when the modem reports a large count.
    for (int i = 0; i < m && kIdSupportedFirstBlock + i <= 0xFFFF; ++i) {
        list.push_back(GetValue(address, static_cast<uint16_t>(kIdSupportedFirstBlock + i)));
        progress.Step(list.back().Value.substr(0, 20) + "..");
    }
    return list;
}

// Picks the list blocks out of the answers, skipping entries such as the model and count, and
// splits each at its commas. The resulting entries carry only an ID, ready to be passed to
// GetValues.
TdWYXValues TWYXOperations::ParseSupportedIDs(const TdWYXValues& answers)
{
    TdWYXValues ids;
    auto isList = [](uint16_t id) { return id >= kIdSupportedFirstBlock && id <= kIdSupportedLastBlock; };
    for (const TWYXValue& answer : answers) {
        if (!isList(answer.ID))
            continue;
        for (const std::string& piece : CutAtEverySeparator(answer.Value, ',')) {
            uint16_t id = 0;
            try {
                id = StringToWyxId(piece);
            } catch (const Exception&) {
                id = 0;
            }
            // IDs of the list blocks themselves are left out, so they are not read again as
            // settings.
            if (!isList(id))
                ids.emplace_back(id, std::string());
        }
    }
    return ids;
}

int TWYXOperations::ReadCount(uint16_t address)
{
    return StrToIntDef(GetValue(address, kIdValueCount).Value, 0);
}

TdWYXValues TWYXOperations::GetAllSettings(uint16_t address, TWYXProgressTracker& progress, int& count)
{
    if (!comm_)
        return {};
    // This is the count the modem reports, which need not equal the number of values returned.
    count = ReadCount(address);
    progress.SetPosition(0, "Getting modem capabilities");
    const TdWYXValues ids = ParseSupportedIDs(GetSupportedIDs(address, progress));
    // GetSupportedIDs has set its own maximum, so the scale and position start afresh for the
    // second phase.
    progress.SetMax(static_cast<int>(ids.size()));
    progress.SetPosition(0, "Getting settings via radio");
    return GetValues(address, ids, progress);
}

int TWYXOperations::StartGetAll(uint16_t address)
{
    if (!comm_)
        return 0;
    const int count = ReadCount(address);
    comm_->GetAllValues(address, true);
    return count;
}

TWYXValue TWYXOperations::GetNextValue(bool& end)
{
    if (!comm_) {
        end = true;
        return TWYXValue(0xFFFF, std::string());
    }
    return comm_->GetNextValue(end);
}

TdWYXValues TWYXOperations::GetAllValues(uint16_t address, TWYXProgressTracker& progress, int& count)
{
    count = StartGetAll(address);
    progress.SetMax(count);
    TdWYXValues list;
    bool end = false;
    while (!end) {
        // The value that arrives together with end = true is added too. The end flag alone stops
        // the loop; count only scales the progress.
        list.push_back(GetNextValue(end));
        progress.Step();
    }
    return list;
}

uint16_t TWYXOperations::SerialNumberIDFor(const std::string& model, const std::string& firmware)
{
    if (!IsCompatibleWithVq(model))
        return kIdSerialNumber;
    const std::vector<std::string> parts = CutAtEverySeparator(firmware, '.');
    if (parts.size() != 4)
        return kIdSerialNumber;
    static const int bounds[4] = {5, 1, 1, 0};
    for (size_t i = 0; i < 4; ++i)
        if (StrToIntDef(parts[i], 0) > bounds[i])
            return kIdSerialNumber;
    return kIdVqSerialNumber;
}

uint16_t TWYXOperations::GetSerialNumberID()
{
    const std::string model = GetValue(0, kIdModel).Value;
    // Tested before the firmware is read, which saves a request on other models.
    if (!IsCompatibleWithVq(model))
        return kIdSerialNumber;
    return SerialNumberIDFor(model, GetValue(0, kIdFirmware).Value);
}

TWYXValue TWYXOperations::GetSerialNumber()
{
    if (!comm_)
        return TWYXValue(0xFFFF, std::string());
    return GetValue(0, GetSerialNumberID());
}

}  // namespace wyx
