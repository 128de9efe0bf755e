// The action kinds: construction, running, descriptions, copies and creation by type code.

#include "model/MAction.h"

#include <array>
#include <exception>
#include <typeinfo>

#include "foundation/ObjectId.h"
#include "foundation/Processes.h"
#include "model/MActionHost.h"
#include "model/MLogEntry.h"
#include "model/MTrigger.h"

namespace wyx {

namespace {

// Runs, describes, copies and creates the action kinds. Shell and WriteToFile expand their
// placeholders, pass the result to the host and leave the outcome in Status; Email and Operation
// set a fixed status and have the host tell it, while OVent does nothing when run. The position of
// a text in this table is its type code, so the table, TdActionType and CreateAction must stay in
// step. Copying goes through AssignBase, which decides whether a kind's own fields may follow.
constexpr std::array<const char*, 5> kActionTypeTexts = {
    "Shell", "Email", "Operation", "WriteToFile", "OVent",
};

constexpr const char* kFailedPrefix = "Failed: ";

// The status of an action that did not run, told to the person without waiting.
bool NotCarriedOut(const TMAction& action, IActionHost& host)
{
    host.Tell(action.GetName() + ": " + action.GetStatus());
    return false;
}

}  // namespace

const char* const kEmailNotSentStatus = "Not carried out: this program sends no e-mail";
const char* const kOperationNotRunStatus = "Not carried out: this program runs no operation actions";

std::string ActionTypeToText(int32_t type)
{
    // SetType takes any number, so both ends are checked before the cast to an index: -1 and
    // atNone (5) both give an empty text.
    if (type < 0 || type >= static_cast<int32_t>(kActionTypeTexts.size()))
        return {};
    return kActionTypeTexts[static_cast<size_t>(type)];
}

TdActionType TextToActionType(const std::string& text)
{
    // The index of the match is the type code: "Email" is found at 1, which is atEmail, while
    // "email" matches nothing and gives atNone.
    for (size_t i = 0; i < kActionTypeTexts.size(); ++i)
        if (text == kActionTypeTexts[i])
            return static_cast<TdActionType>(i);
    return atNone;
}

// Base

TMAction::TMAction() : TMAction(atNone) {}

// Every construction draws a new object ID; LoadBaseFromXML replaces it when the element carries
// one.
TMAction::TMAction(TdActionType type) : TMSubject(MakeObjectId(kObjectTypeAction)), Type(type) {}

TMAction::~TMAction() = default;

bool TMAction::Execute(const TMMLogEntry&, const TMTrigger&, IActionHost&)
{
    // The base kind has nothing to run, so it reports success and leaves Status as it was.
    return true;
}

std::string TMAction::GetDescription() const
{
    return "description";
}

void TMAction::Assign(const TMAction* other)
{
    AssignBase(other);
}

// The result tells the Assign overrides whether they may cast other to their own class and copy
// its fields.
bool TMAction::AssignBase(const TMAction* other)
{
    if (!other)
        return false;
    // Copied before the kinds are compared, so an action of another kind still hands over its
    // name.
    Name = other->Name;
    // Compares the exact run-time classes, not the Type fields, because SetType can make Type
    // differ from the class.
    if (typeid(*other) != typeid(*this))
        return false;
    Type = other->Type;
    return true;
}

// Shell

TMShellAction::TMShellAction() : TMAction(atShell) {}

bool TMShellAction::Execute(const TMMLogEntry& entry, const TMTrigger& trigger, IActionHost& host)
{
    std::vector<std::string> args = SplitCommandLine(Parameters);
    // Expanded in place through the reference, so the number of arguments stays what the split
    // gave, whatever blanks a value contains.
    for (std::string& arg : args)
        arg = ExpandPlaceholders(arg, entry, trigger);
    // The status names the arguments that ran, each as one: expanding the whole text instead
    // would pair a "$" of one argument with one of the next.
    const std::string shown = Command + " " + QuoteArguments(args);
    bool started = false;
    // A start can fail in two ways, by an exception or by a false result; both end in a "Failed: "
    // status, the first with the exception's own text.
    try {
        started = host.StartProgram(Command, args);
    } catch (const std::exception& e) {
        Status = kFailedPrefix + shown + " (" + e.what() + ")";
        return false;
    }
    if (!started) {
        Status = kFailedPrefix + shown + " (the program could not be started)";
        return false;
    }
    Status = shown;
    return true;
}

std::string TMShellAction::GetDescription() const
{
    // Shows the parameters as stored, with placeholders unexpanded, unlike the status after a run.
    return Command + " " + Parameters;
}

void TMShellAction::Assign(const TMAction* other)
{
    if (!AssignBase(other))
        return;
    // The cast holds because AssignBase returned true only for the identical class.
    const auto* shell = static_cast<const TMShellAction*>(other);
    Command = shell->GetCommand();
    Parameters = shell->GetParameters();
}

// Email

TMEmailAction::TMEmailAction() : TMAction(atEmail) {}

bool TMEmailAction::Execute(const TMMLogEntry&, const TMTrigger&, IActionHost& host)
{
    // Set before the call, because NotCarriedOut builds its message from GetStatus(); the other
    // order would tell the status of an earlier run.
    Status = kEmailNotSentStatus;
    return NotCarriedOut(*this, host);
}

std::string TMEmailAction::GetDescription() const
{
    return "TO: " + Recipient + " SUBJECT: " + Subject + " BODY: " + Body;
}

void TMEmailAction::Assign(const TMAction* other)
{
    if (!AssignBase(other))
        return;
    const auto* email = static_cast<const TMEmailAction*>(other);
    Recipient = email->GetRecipient();
    Subject = email->GetSubject();
    Body = email->GetBody();
}

// Operation

TMOperationAction::TMOperationAction() : TMAction(atOperation) {}

bool TMOperationAction::Execute(const TMMLogEntry&, const TMTrigger&, IActionHost& host)
{
    Status = kOperationNotRunStatus;
    return NotCarriedOut(*this, host);
}

std::string TMOperationAction::GetDescription() const
{
    return OperationData;
}

void TMOperationAction::Assign(const TMAction* other)
{
    if (!AssignBase(other))
        return;
    OperationData = static_cast<const TMOperationAction*>(other)->GetOperationData();
}

// WriteToFile

TMWriteToFileAction::TMWriteToFileAction() : TMAction(atWriteToFile) {}

bool TMWriteToFileAction::Execute(const TMMLogEntry& entry, const TMTrigger& trigger, IActionHost& host)
{
    // The one-line expansion keeps a line break inside a value from splitting the entry.
    const std::string line = ExpandPlaceholdersInLine(Output, entry, trigger);
    try {
        host.AppendLine(Filename, line);
    } catch (const std::exception& e) {
        // One operand must be a std::string, since two character pointers cannot be added.
        Status = kFailedPrefix + std::string(e.what());
        return false;
    }
    // The status keeps the expanded line without the file name.
    Status = line;
    return true;
}

std::string TMWriteToFileAction::GetDescription() const
{
    return Filename + " " + Output;
}

void TMWriteToFileAction::Assign(const TMAction* other)
{
    if (!AssignBase(other))
        return;
    const auto* write = static_cast<const TMWriteToFileAction*>(other);
    Filename = write->GetFilename();
    Output = write->GetOutput();
}

// OVent

TMOVentAction::TMOVentAction() : TMAction(atOVent) {}

bool TMOVentAction::Execute(const TMMLogEntry&, const TMTrigger&, IActionHost&)
{
    // Neither the host nor Status is touched, so a status set earlier remains after this success.
    return true;
}

std::string TMOVentAction::GetDescription() const
{
    return PacketData;
}

void TMOVentAction::Assign(const TMAction* other)
{
    if (!AssignBase(other))
        return;
    PacketData = static_cast<const TMOVentAction*>(other)->GetPacketData();
}

// Creation

std::unique_ptr<TMAction> CreateAction(int32_t type)
{
    // atNone and codes outside the enumeration reach the default, so callers must check for null.
    switch (type) {
    case atShell:
        return std::make_unique<TMShellAction>();
    case atEmail:
        return std::make_unique<TMEmailAction>();
    case atOperation:
        return std::make_unique<TMOperationAction>();
    case atWriteToFile:
        return std::make_unique<TMWriteToFileAction>();
    case atOVent:
        return std::make_unique<TMOVentAction>();
    default:
        return nullptr;
    }
}

}  // namespace wyx
