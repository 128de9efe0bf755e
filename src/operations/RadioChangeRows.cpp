/*
 * Turns a network into a list of rows by following links from its master, then sends requests to
 * the rows' modems one after another. The list is built first and handed over in a request
 * context, whose rows, view and progress the loop changes in place. Replies, failures and retries
 * end up in the row they belong to, as recorded values, a state and a status text. The grid's cell
 * texts are computed from those same fields on demand, so a refresh in the middle of a run shows
 * how far it has got.
 */
#include "operations/RadioChangeRows.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "foundation/WellKnownIds.h"
#include "model/MLink.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "platform/Convert.h"
#include "platform/Exception.h"
#include "protocol/WYXCommModule.h"
#include "protocol/WYXIdentifiers.h"

namespace wyx {

const std::array<TRadioGridColumn, kRadioGridColumnCount> kRadioGridColumns = {{
    {"", 15},
    {"Name", 150},
    {"Addr", 30},
    {"Dist", 30},
    {"Timeout", 50},
    {"Status", 200},
    {"Values", 200},
    {"Control messages", 200},
}};

std::string TStatedValue::StateText(uint32_t state)
{
    switch (state) {
    case svSelected: return "Selected";
    case svSent: return "Sent";
    case svFailed: return "Failed";
    case svConfirmed: return "Confirmed";
    case svAutoRestored: return "Automatically restored by modem";
    case svSaveSent: return "Save sent";
    case svSaveConfirmed: return "Save confirmed";
    default: return "Invalid state!";
    }
}

TStatedValue& TRadioChangeGridData::Value(uint16_t id)
{
    auto [it, inserted] = ValueMap.try_emplace(id);
    if (inserted)
        it->second.ID = id;
    return it->second;
}

std::string TRadioChangeGridData::StateText() const
{
    // The same number reads differently per kind: state 1 is "Message sent" in the network test
    // but "Init command sent" in the radio change.
    if (Kind == TdRadioRowKind::NetworkTest) {
        switch (State) {
        case 0: return "Unknown";
        case 1: return "Message sent";
        case 2: return "Device reached";
        default: return "INVALID STATE";
        }
    }
    switch (State) {
    case rrsNone: return "";
    case rrsInitSent: return "Init command sent";
    case rrsInitConfirmed: return "Init confirmed";
    case rrsSaveSent: return "Save command sent";
    case rrsSaveConfirmed: return "Save confirmed";
    default: return "INVALID STATE";
    }
}

int TRadioChangeGridData::LineHeight() const
{
    if (ValueMap.empty())
        return 20;
    return Kind == TdRadioRowKind::NetworkTest ? 20 * static_cast<int>(ValueMap.size()) : 80;
}

TdWYXValues TRadioChangeGridData::GetValues() const
{
    TdWYXValues values;
    values.reserve(ValueMap.size());
    for (const auto& [id, entry] : ValueMap)
        values.emplace_back(id, entry.Value);
    return values;
}

namespace {

// Seconds of the time of day of a span of days: whole days and milliseconds dropped.
int SecondsOfDay(TDateTime span)
{
    int hour = 0, min = 0, sec = 0, msec = 0;
    DecodeTime(std::fabs(span), hour, min, sec, msec);
    return hour * 3600 + min * 60 + sec;
}

bool IsOffered(uint16_t id, const TdWYXValues& offered)
{
    return std::any_of(offered.begin(), offered.end(), [id](const TWYXValue& v) { return v.ID == id; });
}

void AppendLine(std::string& text, const std::string& line)
{
    if (!text.empty())
        text += "\r\n";
    text += line;
}

}  // namespace

std::string TRadioChangeGridData::CellText(int column, const TdWYXValues& offered, TDateTime now) const
{
    switch (column) {
    case 1:
        return Modem ? Modem->GetName() : "<NULL>";
    case 2:
        return Modem ? std::to_string(static_cast<uint16_t>(Modem->GetAddress())) : "<NULL>";
    case 3:
        return std::to_string(Distance);
    case 4: {
        if (Kind == TdRadioRowKind::NetworkTest)
            return State == 1 ? std::to_string(SecondsOfDay(now - InitRadioTime)) + "s" : "";
        // Uses find because this method is const and Value() would add an entry. The recorded text
        // is in milliseconds: with 30000 recorded and 12 seconds gone the cell reads "12s/30s".
        // Text that is no number counts as 0, and the cell empties once the row moves on to
        // saving.
        const auto entry = ValueMap.find(kIdAutoResetTime);
        if ((State != rrsInitSent && State != rrsInitConfirmed) || entry == ValueMap.end())
            return "";
        const int32_t ms = StrToIntDef(entry->second.Value, 0);
        return std::to_string(SecondsOfDay(now - InitRadioTime)) + "s/" + std::to_string(ms / 1000) + "s";
    }
    case 5:
        return Included ? Status + "\r\n" + StateText() : "Excluded from process";
    case 6:
    case 7: {
        std::string text;
        for (const auto& [id, entry] : ValueMap) {
            // Column 6 keeps the offered settings, column 7 the other recorded IDs. An offered ID
            // gives true != false in column 7 and is skipped; in column 6 it gives true != true
            // and stays.
            if (IsOffered(id, offered) != (column == 6))
                continue;
            std::string line = TWYXIdentifiers::GetName(id) + "=" + entry.Value;
            if (column == 6)
                line += " (" + entry.StateText() + ")";
            AppendLine(text, line);
        }
        return text;
    }
    default:
        return "";
    }
}

TRadioChangeRows BuildRadioChangeRows(const TMNetwork& network, TdRadioRowKind kind)
{
    TMModem* master = network.GetMaster();
    if (!master)
        return {};
    // Pairs of distance number and modem in the order found. The number is the count of pairs
    // visited when the link was followed, not the hops: A and B behind the master both get 1, a
    // modem behind A gets 2 and one behind B gets 3, though both are two hops away.
    std::vector<std::pair<int32_t, TMModem*>> walk{{0, master}};
    std::set<const TMModem*> listed{master};
    int32_t counter = 0;
    // Visits the pairs appended on the way too. A modem is listed once, so links that lead back
    // into the walk end it instead of repeating it for ever.
    for (size_t i = 0; i < walk.size(); ++i) {
        // A pair without a modem (its link leads to no modem of the network) counts as visited
        // like the others; it only contributes no links.
        ++counter;
        TMModem* modem = walk[i].second;
        if (!modem)
            continue;
        const std::vector<TMLink*> links = network.GetLinksOfModem(modem->GetObjectId(), 1);
        for (TMLink* link : links) {
            TMModem* other = link->GetOtherModem(modem);
            // Only a real modem is checked against the set. A link without one adds its own row
            // with a null modem, which the request loop reports and passes over.
            if (other && !listed.insert(other).second)
                continue;
            walk.emplace_back(counter, other);
        }
    }
    TRadioChangeRows rows;
    rows.reserve(walk.size());
    // Read backwards, so the master comes last and a modem has its turn before the one it was
    // found through.
    for (auto it = walk.rbegin(); it != walk.rend(); ++it) {
        TRadioChangeGridData row;
        row.Distance = it->first;
        row.Modem = it->second;
        row.Status = "Initialized";
        row.Kind = kind;
        rows.push_back(std::move(row));
    }
    return rows;
}

namespace {

constexpr int kTries = 3;

// One value to one modem with up to three tries; returns the value's message.
std::string SendValue(TRadioRequestContext& c, TRadioChangeGridData& row, uint16_t destination,
                      const TWYXValue& value, TdRequestKind kind, bool stopAtFirstFailure, bool& result,
                      bool& stop)
{
    const std::string name = TWYXIdentifiers::GetName(value.ID);
    // Holds the latest problem and is not cleared by a later success: after a time-out on try 1
    // and a good reply on try 2, the caller gets the text of try 1 while result stays untouched.
    std::string message;
    bool done = false;
    int tries = 0;
    while (tries < kTries && !done) {
        ++tries;
        try {
            TWYXSourcedValue reply;
            if (kind == TdRequestKind::Set) {
                reply = c.Comm->SetValueWithSource(destination, value.ID, value.Value);
                row.Value(value.ID).State = svSent;
                if (value.ID == kIdInitRadio) {
                    row.InitRadioTime = c.Clock();
                    row.State = rrsInitSent;
                } else if (value.ID == kIdSaveSettings) {
                    row.State = rrsSaveSent;
                }
            } else {
                reply = c.Comm->GetValueWithSource(destination, value.ID);
            }
            if (reply.first != destination) {
                message = "ERR: " + name + ": Wrong address in reply: " + std::to_string(reply.first) + ". Try " +
                          std::to_string(tries);
                continue;
            }
            TStatedValue& entry = row.Value(value.ID);
            entry.Value = reply.second;
            entry.State = svConfirmed;
            done = true;
            if (kind == TdRequestKind::Set) {
                // The echo is compared as text, so "030" for "30" counts as wrong. The entry then
                // keeps the echoed text but turns from confirmed to failed, and as done is already
                // set there is no further try.
                if (reply.second == value.Value) {
                    if (value.ID == kIdInitRadio)
                        row.State = rrsInitConfirmed;
                    else if (value.ID == kIdSaveSettings)
                        row.State = rrsSaveConfirmed;
                } else {
                    message = "ERR: " + name + ": Wrong value in reply=" + reply.second;
                    entry.State = svFailed;
                    result = false;
                }
            }
        } catch (const Exception& e) {
            const std::string text = e.what();
            // Time-outs are recognised by this exact text alone; with any other wording they would
            // count as an error from the modem and not be tried again.
            if (text == "Timeout") {
                message = "ERR: " + name + ": " + text + ". Try " + std::to_string(tries);
                continue;
            }
            message = "ERR: " + name + ": ERROR from modem=" + text + ". No retry";
            row.Value(value.ID).State = svFailed;
            result = false;
            done = true;
            if (stopAtFirstFailure)
                stop = true;
        }
    }
    // Reached with done unset only after three time-outs or replies from a wrong address, since an
    // error or a wrong echo sets it.
    if (!done) {
        result = false;
        row.Value(value.ID).State = svFailed;
        if (stopAtFirstFailure)
            stop = true;
    }
    return message;
}

}  // namespace

bool SendRequests(TRadioRequestContext& c, const TdWYXValues& values, TdRequestKind kind, bool stopAtFirstFailure,
                  std::string* errorInfo)
{
    c.Progress->SetPosition(0, "Starting");
    bool result = true;
    bool stop = false;
    TRadioChangeRows& rows = *c.Rows;
    // stop is looked at between rows only, so the remaining values of a failed row are still sent.
    for (size_t i = 0; i < rows.size() && !stop; ++i) {
        TRadioChangeGridData& row = rows[i];
        c.View->SelectRow(i);
        c.View->RefreshGrid();
        std::string rowText;
        // Rows without a modem and excluded rows get a text but leave result alone, because
        // nothing was asked of them.
        if (!row.Modem) {
            rowText = "ERR: Modem is NULL";
        } else if (!row.Included) {
            rowText = "Warning: Skipped";
        } else if (c.Network && row.Modem->GetNetwork() != c.Network) {
            // A row left from another network must never reach a modem of this one.
            rowText = "ERR: Modem is not in this network";
            result = false;
        } else if (row.Modem->GetAddress() == -1) {
            // Caught before the cast below, which would turn -1 into the address 65535.
            rowText = "ERR: Addr is -1";
            result = false;
        } else {
            const auto destination = static_cast<uint16_t>(row.Modem->GetAddress());
            for (const TWYXValue& value : values) {
                const std::string message =
                    SendValue(c, row, destination, value, kind, stopAtFirstFailure, result, stop);
                c.Progress->SetPosition(c.Progress->GetPosition(), message);
                // Empty messages at the start add no blank line, so "", "" and "ERR: x" give just
                // "ERR: x". The messages of SendValue that are not empty begin with ERR, so
                // trouble with any value puts ERR at the start of the account, where the test
                // below looks.
                if (!rowText.empty())
                    rowText += "\r\n";
                rowText += message;
            }
        }
        c.Progress->Step(rowText);
        row.Status = rowText;
        if (errorInfo && rowText.rfind("ERR", 0) == 0)
            *errorInfo += rowText + "\r\n";
        c.View->RefreshGrid();
    }
    return result;
}

bool SetOnRows(TRadioRequestContext& context, const TdWYXValues& values, bool stopAtFirstFailure,
               std::string* errorInfo)
{
    return SendRequests(context, values, TdRequestKind::Set, stopAtFirstFailure, errorInfo);
}

bool GetFromRows(TRadioRequestContext& context, uint16_t id, std::string* errorInfo)
{
    // A read uses only the ID, so the value text stays empty. A failure does not keep later rows
    // from being asked.
    return SendRequests(context, TdWYXValues{TWYXValue(id, "")}, TdRequestKind::Get, false, errorInfo);
}

}  // namespace wyx
