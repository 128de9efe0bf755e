// Links: their ends, name and label, and their older XML element and version-1.0 section.

#include "model/MLink.h"

#include "foundation/ObjectId.h"
#include "foundation/QVXMLNode.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MProperty.h"
#include "model/MSubjectLookup.h"
#include "platform/IniFile.h"

namespace wyx {

namespace {

// Resolves and edits the two ends of a link, which are stored as object IDs and searched for in
// the network at each request. The setters reduce a modem to its ID and notify the views, while
// the name, the completeness test and the other-end lookup work on whatever the IDs resolve to at
// that moment. Loading from XML takes the IDs as they stand; loading from an older section
// resolves them first, so there the modems must exist before the link is read.
TMModem* EndModem(const TMNetwork* network, const std::string& id)
{
    if (id.empty() || !network)
        return nullptr;
    return network->FindModem(id);
}

void SetEnd(std::string& end, TMModem* modem)
{
    if (!modem)
        end.clear();
    else if (end != modem->ObjectId)
        end = modem->ObjectId;
}

// The link's own network first: a network being loaded from a file is not yet part of the
// program's current system, where the finder looks.
TMModem* LinkEndToLoad(const TMNetwork* network, const std::string& id)
{
    if (TMModem* modem = EndModem(network, id))
        return modem;
    // The cast turns an ID that belongs to another kind of object into null, as if nothing had
    // been found.
    return dynamic_cast<TMModem*>(FindSubject(id));
}

}  // namespace

// The new ID is provisional for a link about to be loaded: LoadFromWQX replaces it with the stored
// one.
TMLink::TMLink(TMNetwork* network) : TMSubject(MakeObjectId(otLink)), Network(network) {}

TMLink::~TMLink() = default;

TMModem* TMLink::GetModem1() const { return EndModem(Network, Modem1); }

TMModem* TMLink::GetModem2() const { return EndModem(Network, Modem2); }

void TMLink::SetModem1(TMModem* modem)
{
    SetEnd(Modem1, modem);
    Notify();
}

void TMLink::SetModem2(TMModem* modem)
{
    SetEnd(Modem2, modem);
    Notify();
}

TMModem* TMLink::GetOtherModem(TMModem* modem) const
{
    TMModem* m1 = GetModem1();
    TMModem* m2 = GetModem2();
    // Pointers are compared, so a null argument matches an end that does not resolve and gives the
    // modem at the opposite end.
    if (modem == m2)
        return m1;
    if (modem == m1)
        return m2;
    return nullptr;
}

void TMLink::Reverse()
{
    // Swaps the IDs without a lookup, so the direction also turns when an end no longer resolves.
    std::swap(Modem1, Modem2);
    Notify();
}

TMProperty* TMLink::GetLabelProperty() const
{
    if (LabelProperty.empty())
        return nullptr;
    return dynamic_cast<TMProperty*>(FindSubject(LabelProperty));
}

std::string TMLink::GetLabelText() const
{
    TMProperty* label = GetLabelProperty();
    return label ? label->GetValue() : "/";
}

std::string TMLink::GetName() const
{
    TMModem* m1 = GetModem1();
    TMModem* m2 = GetModem2();
    if (!m1 || !m2)
        return "";
    return "LinkFrom" + m1->GetName() + "To" + m2->GetName();
}

bool TMLink::IsIncomplete() const { return !GetModem1() || !GetModem2(); }

void TMLink::SaveToWQX(TQVXMLNode* node) const
{
    if (!node)
        return;
    // The IDs are written as stored, even when their modems are gone.
    node->AddAttribute("ID", ObjectId);
    node->AddAttribute("Modem1", Modem1);
    node->AddAttribute("Modem2", Modem2);
    node->AddAttribute("LabelProperty", LabelProperty);
}

void TMLink::LoadFromWQX(TQVXMLNode* node)
{
    if (!node)
        return;
    // A missing ID or end attribute keeps the present value, while a missing label attribute
    // empties the label.
    ObjectId = node->GetAttributeValue("ID", ObjectId);
    Modem1 = node->GetAttributeValue("Modem1", Modem1);
    Modem2 = node->GetAttributeValue("Modem2", Modem2);
    LabelProperty = node->GetAttributeValue("LabelProperty", "");
}

void TMLink::LoadFromIni(const TIniFile& ini, const std::string& section)
{
    const std::string modem1 = ini.ReadString(section, "Modem1", "");
    const std::string modem2 = ini.ReadString(section, "Modem2", "");
    const std::string label = ini.ReadString(section, "LabelProperty", "");
    // An ID that resolves to no modem empties the end here, whereas LoadFromWQX would keep it.
    SetModem1(LinkEndToLoad(Network, modem1));
    SetModem2(LinkEndToLoad(Network, modem2));
    LabelProperty = label;
}

}  // namespace wyx
