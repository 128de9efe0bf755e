// Parameter list: adding, updating, removing and the ID=value lines.
#include "protocol/WYXParameterList.h"

#include "foundation/WYXIds.h"

namespace wyx {

void TWYXParameterList::Refuse(TdWyxParameterError reason, std::string_view raw)
{
    if (OnParameterError)
        OnParameterError(reason, std::string(raw));
}

void TWYXParameterList::Add(std::string_view raw)
{
    if (raw.empty()) {
        Refuse(WYX_PARAM_INCORRECT_LENGTH, raw);
        return;
    }
    auto incoming = std::make_unique<TWYXParameter>();
    incoming->SetRawData(raw);
    if (incoming->GetID() == kWyxNoId || incoming->GetErrorCode() != WYX_PARAM_NO_ERROR) {
        Refuse(incoming->GetErrorCode(), raw);
        return;
    }
    TWYXParameter* result = nullptr;
    for (const auto& p : parameters_) {
        if (p->GetID() == incoming->GetID()) {
            result = p.get();
            break;
        }
    }
    if (result != nullptr) {
        // Through the text form, so the value passes the static choices and the type's
        // conversion; a value that would not come back unchanged is taken as received.
        if (!result->SetValue(incoming->GetValue()) || result->GetValueBytes() != incoming->GetValueBytes())
            result->SetRawData(incoming->GetRawData());
    } else {
        result = incoming.get();
        parameters_.push_back(std::move(incoming));
    }
    MakeStrings();
    if (OnParameterOK)
        OnParameterOK(result);
}

TWYXParameter* TWYXParameterList::operator[](uint16_t position) const
{
    return position < parameters_.size() ? parameters_[position].get() : nullptr;
}

void TWYXParameterList::Remove(std::string_view idText)
{
    for (auto it = parameters_.begin(); it != parameters_.end(); ++it) {
        if ((*it)->GetIDText() == idText) {
            parameters_.erase(it);
            break;
        }
    }
    MakeStrings();
}

void TWYXParameterList::MakeStrings()
{
    lines_.Clear();
    for (const auto& p : parameters_)
        lines_.Add(p->GetIDText() + "=" + p->GetValue());
}

const TStringList& TWYXParameterList::GetStrings()
{
    MakeStrings();
    return lines_;
}

}  // namespace wyx
