#pragma once
// A collection of parameters received as raw bytes, at most one per WYX ID, with events for
// taken and refused parameters and a text form of ID=value lines.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/StringList.h"
#include "protocol/WYXParameter.h"

namespace wyx {

class TWYXParameterList {
public:
    using TParameterOKEvent = std::function<void(TWYXParameter* p_td_wyx_parameter)>;
    using TParameterErrorEvent = std::function<void(TdWyxParameterError td_reason, const std::string& str_data)>;

    TWYXParameterList() = default;
    TWYXParameterList(const TWYXParameterList&) = delete;
    TWYXParameterList& operator=(const TWYXParameterList&) = delete;

    // Takes the raw bytes of one parameter (length byte, ID, value). A parameter whose ID is
    // already held updates that one; bytes without an ID or whose value does not convert are
    // refused through OnParameterError.
    void Add(std::string_view raw);
    // Null when the position is not below the number of parameters.
    TWYXParameter* operator[](uint16_t position) const;
    size_t Count() const { return parameters_.size(); }
    // Deletes the first parameter whose ID text equals the text exactly.
    void Remove(std::string_view idText);
    void Clear() { parameters_.clear(); }
    void MakeStrings();
    // One "ID=value" line per parameter, in the order they were first added.
    const TStringList& GetStrings();

    TParameterOKEvent OnParameterOK;
    TParameterErrorEvent OnParameterError;

private:
    void Refuse(TdWyxParameterError reason, std::string_view raw);

    std::deque<std::unique_ptr<TWYXParameter>> parameters_;
    TStringList lines_;
};

}  // namespace wyx
