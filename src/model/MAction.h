#pragma once
// What the monitoring program does when a trigger fires: open a program with parameters, append
// a line to a file, or keep an e-mail, operation or control message. The five kinds, their
// "Action" element, descriptions, copies and the placeholders of their texts.

#include <cstdint>
#include <memory>
#include <string>

#include "model/MSubject.h"

namespace wyx {

class IActionHost;
class TMMLogEntry;
class TMTrigger;
class TQVXMLNode;

// Object type of actions in object IDs.
constexpr int kObjectTypeAction = 8;  // otAction

// Action kinds; the texts are what the element stores.
enum TdActionType : int32_t {
    atShell = 0,
    atEmail = 1,
    atOperation = 2,
    atWriteToFile = 3,
    atOVent = 4,
    atNone = 5,  // the base class, and what an empty or unlisted text reads as
};

// "Shell", "Email", "Operation", "WriteToFile", "OVent"; "" for every other code.
std::string ActionTypeToText(int32_t type);
// Exact, case-sensitive match with the five texts; atNone when none matches.
TdActionType TextToActionType(const std::string& text);

// The status of an action whose kind this program does not carry out.
extern const char* const kEmailNotSentStatus;
extern const char* const kOperationNotRunStatus;

// An action is owned by the monitoring settings; no operation notifies its observers.
class TMAction : public TMSubject {
public:
    // Type atNone, empty name and status, a new object ID of type 8.
    TMAction();
    ~TMAction() override;
    TMAction(const TMAction&) = delete;
    TMAction& operator=(const TMAction&) = delete;

    // Runs the action for the poll result that fired the trigger. Returns false, with the reason
    // in the status, when the action could not be carried out; never throws for that.
    virtual bool Execute(const TMMLogEntry& entry, const TMTrigger& trigger, IActionHost& host);
    // The element's attributes on a node the caller made; null does nothing.
    virtual void SaveToXML(TQVXMLNode* node) const;
    virtual void LoadFromXML(TQVXMLNode* node);
    virtual std::string GetDescription() const;
    // Name, type and the kind's fields of an action of the same kind; object ID and status
    // stay. From an action of another kind only the name is taken. Null does nothing.
    virtual void Assign(const TMAction* other);

    // The text with every "$name$" replaced by its value for this action, the poll result and the
    // trigger. Values are not scanned again; an unclosed "$" and what follows it stay.
    std::string ExpandPlaceholders(const std::string& text, const TMMLogEntry& entry,
                                   const TMTrigger& trigger) const;
    // The same for a line of a file: a CR or LF inside a substituted value becomes a blank, so a
    // value never adds lines ("$n$" still ends one).
    std::string ExpandPlaceholdersInLine(const std::string& text, const TMMLogEntry& entry,
                                         const TMTrigger& trigger) const;
    // The value of one placeholder, named with both "$" signs; empty for an unknown name.
    std::string GetPlaceholderValue(const TMMLogEntry& entry, const std::string& name,
                                    const TMTrigger& trigger) const;

    int32_t GetType() const { return Type; }
    void SetType(int32_t type) { Type = type; }
    std::string GetName() const { return Name; }
    void SetName(const std::string& name) { Name = name; }
    // What the last run opened or wrote, or why it did not run.
    std::string GetStatus() const { return Status; }
    void SetStatus(const std::string& status) { Status = status; }

protected:
    explicit TMAction(TdActionType type);
    void SaveBaseToXML(TQVXMLNode* node) const;
    void LoadBaseFromXML(TQVXMLNode* node);
    // True (and name and type copied) when other is of this kind; the name alone otherwise.
    bool AssignBase(const TMAction* other);

    std::string Status;
    std::string Name;
    int32_t Type = atNone;

private:
    std::string Expand(const std::string& text, const TMMLogEntry& entry, const TMTrigger& trigger,
                       bool oneLine) const;
};

// Opens its command (a program or document, used as stored) with its parameters. The parameters
// are split into arguments before their placeholders are expanded, so every value lands in
// exactly one argument and no shell ever reads it.
class TMShellAction : public TMAction {
public:
    TMShellAction();
    bool Execute(const TMMLogEntry& entry, const TMTrigger& trigger, IActionHost& host) override;
    void SaveToXML(TQVXMLNode* node) const override;
    void LoadFromXML(TQVXMLNode* node) override;
    std::string GetDescription() const override;
    void Assign(const TMAction* other) override;

    std::string GetCommand() const { return Command; }
    void SetCommand(const std::string& command) { Command = command; }
    std::string GetParameters() const { return Parameters; }
    void SetParameters(const std::string& parameters) { Parameters = parameters; }

private:
    std::string Command;
    std::string Parameters;
};

// Kept, saved and described; this program sends no e-mail.
class TMEmailAction : public TMAction {
public:
    TMEmailAction();
    bool Execute(const TMMLogEntry& entry, const TMTrigger& trigger, IActionHost& host) override;
    void SaveToXML(TQVXMLNode* node) const override;
    void LoadFromXML(TQVXMLNode* node) override;
    std::string GetDescription() const override;
    void Assign(const TMAction* other) override;

    std::string GetRecipient() const { return Recipient; }
    void SetRecipient(const std::string& text) { Recipient = text; }
    std::string GetSubject() const { return Subject; }
    void SetSubject(const std::string& text) { Subject = text; }
    std::string GetBody() const { return Body; }
    void SetBody(const std::string& text) { Body = text; }

private:
    std::string Recipient;
    std::string Subject;
    std::string Body;
};

// Kept, saved and described; this program carries out no operation.
class TMOperationAction : public TMAction {
public:
    TMOperationAction();
    bool Execute(const TMMLogEntry& entry, const TMTrigger& trigger, IActionHost& host) override;
    void SaveToXML(TQVXMLNode* node) const override;
    void LoadFromXML(TQVXMLNode* node) override;
    std::string GetDescription() const override;
    void Assign(const TMAction* other) override;

    std::string GetOperationData() const { return OperationData; }
    void SetOperationData(const std::string& text) { OperationData = text; }

private:
    std::string OperationData;
};

// Appends its output line, placeholders expanded, to its file (used as stored).
class TMWriteToFileAction : public TMAction {
public:
    TMWriteToFileAction();
    bool Execute(const TMMLogEntry& entry, const TMTrigger& trigger, IActionHost& host) override;
    void SaveToXML(TQVXMLNode* node) const override;
    void LoadFromXML(TQVXMLNode* node) override;
    std::string GetDescription() const override;
    void Assign(const TMAction* other) override;

    std::string GetFilename() const { return Filename; }
    void SetFilename(const std::string& text) { Filename = text; }
    std::string GetOutput() const { return Output; }
    void SetOutput(const std::string& text) { Output = text; }

private:
    std::string Filename;
    std::string Output;
};

// Holds the packet data of a control message: kept, saved, copied and described only.
class TMOVentAction : public TMAction {
public:
    TMOVentAction();
    bool Execute(const TMMLogEntry& entry, const TMTrigger& trigger, IActionHost& host) override;
    void SaveToXML(TQVXMLNode* node) const override;
    void LoadFromXML(TQVXMLNode* node) override;
    std::string GetDescription() const override;
    void Assign(const TMAction* other) override;

    std::string GetPacketData() const { return PacketData; }
    void SetPacketData(const std::string& text) { PacketData = text; }

private:
    std::string PacketData;
};

// A new action of the code's kind; null for any other code, atNone included.
std::unique_ptr<TMAction> CreateAction(int32_t type);
// The action of the node's "Type", read from the node; null for a null node or a type that is
// none of the five.
std::unique_ptr<TMAction> CreateActionFromXML(TQVXMLNode* node);

}  // namespace wyx
