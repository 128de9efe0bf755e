#pragma once
// A directed radio link of a network, from the modem at its first end to the modem at its
// second, held by object IDs; and the two errors of the network operations declared with it.

#include <string>

#include "model/MSubject.h"
#include "platform/Exception.h"

namespace wyx {

class TIniFile;
class TMModem;
class TMNetwork;
class TMProperty;
class TQVXMLNode;

// A modem's firmware cannot take part in a network operation.
class IncompatibleDeviceError : public Exception {
public:
    using Exception::Exception;
};

// Modems of the network did not answer during a network operation.
class DeviceUnreachableError : public Exception {
public:
    using Exception::Exception;
};

// A link looks its modems up by ID whenever asked, so a link whose modem was deleted reports
// itself incomplete instead of holding a dangling pointer. It has no parent: its notifications
// reach only its own views.
class TMLink : public TMSubject {
public:
    explicit TMLink(TMNetwork* network);
    ~TMLink() override;
    TMLink(const TMLink&) = delete;
    TMLink& operator=(const TMLink&) = delete;

    // Null when the end is empty or names no modem of the network.
    TMModem* GetModem1() const;
    TMModem* GetModem2() const;
    // Null empties the end. Notifies, also when nothing changed.
    void SetModem1(TMModem* modem);
    void SetModem2(TMModem* modem);
    // The modem at the other end; the modem itself for a link to itself; null for a modem at
    // neither end.
    TMModem* GetOtherModem(TMModem* modem) const;
    void Reverse();

    // The property of any modem of the current system; null when it is gone.
    TMProperty* GetLabelProperty() const;
    // Its value text, "/" without a label property.
    std::string GetLabelText() const;
    // "LinkFrom<name1>To<name2>"; empty unless both modems exist.
    std::string GetName() const;
    bool IsIncomplete() const;

    TMNetwork* GetNetwork() const { return Network; }

    // The older XML element: attributes ID, Modem1, Modem2, LabelProperty.
    void SaveToWQX(TQVXMLNode* node) const;
    // Stored as read: no notification and no check that the modems or the property exist.
    void LoadFromWQX(TQVXMLNode* node);
    // A version-1.0 link section; the modems are looked up in the current system.
    void LoadFromIni(const TIniFile& ini, const std::string& section);

    TMNetwork* Network;
    std::string LabelProperty;
    std::string Modem1;
    std::string Modem2;
    // Used only by the orientation of the links in the common-settings run.
    bool Visited = false;
};

}  // namespace wyx
