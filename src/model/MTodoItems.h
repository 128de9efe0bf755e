#pragma once
// The kinds of to-do items: what each says in the to-do view and where each takes the person.

#include <string>

#include "model/MTodoItem.h"

namespace wyx {

class TMModem;

// The network has no modem yet.
class TMTodoAddModem : public TMTodoItem {
public:
    using TMTodoItem::TMTodoItem;
    void Execute() override;
    std::string GetText() override { return "Add the first modem"; }
};

// The network has one modem.
class TMTodoNewModem : public TMTodoItem {
public:
    using TMTodoItem::TMTodoItem;
    void Execute() override;
    std::string GetText() override { return "Add a new modem"; }
};

// A substation without a terminal address.
class TMTodoTerminalAddress : public TMTodoItem {
public:
    using TMTodoItem::TMTodoItem;
    void Execute() override;
    std::string GetText() override;
};

// The master's protocol filter set is empty.
class TMTodoProtocol : public TMTodoItem {
public:
    using TMTodoItem::TMTodoItem;
    void Execute() override;
    std::string GetText() override { return "Select protocol"; }
};

// A modem address or a terminal address is used twice.
class TMTodoFixAddress : public TMTodoItem {
public:
    using TMTodoItem::TMTodoItem;
    void Execute() override;
    std::string GetText() override;

    bool IsTerminal = false;
    // The address used twice, as text.
    std::string Address;
    // The address the input box offers, then the one entered.
    std::string NewValue;

private:
    // Replaces the duplicate terminal address of the modem by the entered one (or adds it when
    // the modem no longer holds the duplicate); an entry the protocol cannot take is refused.
    void FixTerminal(TMModem& modem);
};

// A modem without any link.
class TMTodoLink : public TMTodoItem {
public:
    using TMTodoItem::TMTodoItem;
    void Execute() override;
    std::string GetText() override;
};

// The system is still unnamed; the target is empty.
class TMTodoNameSystem : public TMTodoItem {
public:
    using TMTodoItem::TMTodoItem;
    void Execute() override;
    std::string GetText() override { return "Name the system"; }
};

// The network is still unnamed.
class TMTodoNameNetwork : public TMTodoItem {
public:
    using TMTodoItem::TMTodoItem;
    void Execute() override;
    std::string GetText() override { return "Name the network"; }
};

// A modem must be synchronised.
class TMTodoSync : public TMTodoItem {
public:
    using TMTodoItem::TMTodoItem;
    void Execute() override;
    std::string GetText() override;
};

// The links, addresses or terminal addresses changed since the routes were calculated.
class TMTodoCheckRouting : public TMTodoItem {
public:
    using TMTodoItem::TMTodoItem;
    void Execute() override;
    std::string GetText() override { return "Calculate Routes"; }
};

// The network ID was never chosen.
class TMTodoNetID : public TMTodoItem {
public:
    using TMTodoItem::TMTodoItem;
    void Execute() override;
    std::string GetText() override { return "Select Network ID"; }
};

// The system has unsaved changes.
class TMTodoSaveSystem : public TMTodoItem {
public:
    using TMTodoItem::TMTodoItem;
    void Execute() override;
    std::string GetText() override { return "Save the system"; }
};

// The monitoring settings (target: the system) or a modem's settings were never looked at.
class TMTodoShowSettingPage : public TMTodoItem {
public:
    using TMTodoItem::TMTodoItem;
    void Execute() override;
    std::string GetText() override;
};

}  // namespace wyx
