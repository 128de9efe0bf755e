#pragma once
// The rows of the over-the-air radio change and of the network test: one row per modem of a
// network, from the farthest modems to the master, with what every request of a run got back,
// and the loop that sends a list of values to the rows' modems.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "protocol/WYXProgressTracker.h"
#include "protocol/WYXValue.h"

namespace wyx {

class TMModem;
class TMNetwork;
class TWYXCommModule;

// What a row knows about one WYX ID.
enum TdStatedValueState : uint32_t {
    svSelected = 0,
    svSent = 1,
    svFailed = 2,
    svConfirmed = 3,
    svAutoRestored = 4,
    svSaveSent = 5,
    svSaveConfirmed = 6,
};

struct TStatedValue {
    uint32_t State = svSelected;
    std::string Value;  // the value text of the modem's last accepted reply
    uint16_t ID = 0xFFFF;

    static std::string StateText(uint32_t state);
    std::string StateText() const { return StateText(State); }
};

// Progress of the InitRadio and save commands on a row's modem.
enum TdRadioRowState : int32_t {
    rrsNone = 0,
    rrsInitSent = 1,
    rrsInitConfirmed = 2,
    rrsSaveSent = 3,
    rrsSaveConfirmed = 4,
};

// The window a row belongs to: the radio change, or the network test, which reads one value from
// every modem and shows its rows a little differently.
enum class TdRadioRowKind { RadioChange, NetworkTest };

struct TRadioGridColumn {
    const char* Header;
    int Width;
};
constexpr int kRadioGridColumnCount = 8;
extern const std::array<TRadioGridColumn, kRadioGridColumnCount> kRadioGridColumns;

class TRadioChangeGridData {
public:
    // Everything recorded for this modem during the current run, in ascending IDs.
    std::map<uint16_t, TStatedValue> ValueMap;
    TMModem* Modem = nullptr;  // not owned
    std::string Status;
    int32_t State = rrsNone;
    TDateTime InitRadioTime = 0;
    int32_t Distance = -1;
    bool Included = true;
    TdRadioRowKind Kind = TdRadioRowKind::RadioChange;

    // The entry of an ID, created (state 0, no value) when there is none.
    TStatedValue& Value(uint16_t id);
    std::string StateText() const;
    TdWYXValues GetValues() const;
    // The text of one grid cell; offered holds the settings the window offers. Lines are
    // separated by CR LF. now is the moment the time-out column is computed for.
    std::string CellText(int column, const TdWYXValues& offered, TDateTime now) const;
    // The height of the row's grid line: 20 while nothing is recorded; then 80, or in the network
    // test 20 per recorded entry.
    int LineHeight() const;
};

using TRadioChangeRows = std::vector<TRadioChangeGridData>;

// The rows of the modems reached from the network's master along links in their forward
// direction, the farthest first and the master last; empty without a master. A modem is listed
// once even when the links form a ring or reach it twice.
TRadioChangeRows BuildRadioChangeRows(const TMNetwork& network,
                                      TdRadioRowKind kind = TdRadioRowKind::RadioChange);

// What the request loop needs of its window.
class IRadioChangeView {
public:
    virtual void SelectRow(size_t index) = 0;  // index into the rows
    virtual void RefreshGrid() = 0;

protected:
    ~IRadioChangeView() = default;
};

enum class TdRequestKind { Set, Get };

struct TRadioRequestContext {
    TRadioChangeRows* Rows = nullptr;
    IRadioChangeView* View = nullptr;
    TWYXProgressTracker* Progress = nullptr;  // the current operation's progress
    TWYXCommModule* Comm = nullptr;           // in raw mode
    // Rows whose modem belongs to another network get no request; null: any network.
    const TMNetwork* Network = nullptr;
    std::function<TDateTime()> Clock = Now;
};

// Sends the values to every row's modem in row order, one value at a time with up to three
// tries: a time-out or a reply from another address is tried again, an ERROR or a wrong echo is
// not. Records replies and states in the rows and a one-line account per value in their status;
// rows whose account begins with "ERR" go into errorInfo (when given). True when every request
// of every visited row succeeded. With stopAtFirstFailure, rows after a failed one get nothing.
bool SendRequests(TRadioRequestContext& context, const TdWYXValues& values, TdRequestKind kind,
                  bool stopAtFirstFailure, std::string* errorInfo);
bool SetOnRows(TRadioRequestContext& context, const TdWYXValues& values, bool stopAtFirstFailure,
               std::string* errorInfo);
bool GetFromRows(TRadioRequestContext& context, uint16_t id, std::string* errorInfo);

}  // namespace wyx
