// The identifier registry over the loaded ID definitions.

#include "protocol/WYXIdentifiers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "foundation/Dialogs.h"
#include "foundation/Paths.h"
#include "foundation/ZorvaWyxBase.h"
#include "platform/Convert.h"

namespace wyx {

namespace {

struct CommandName {
    char command;
    const char* name;
};

// Serves both directions: CommandToText and TextToCommand scan this one table, so a pair added
// here is known to both.
constexpr CommandName kCommandNames[] = {
    {'"', "ACK"}, {'+', "ERROR"}, {':', "GETVAL"}, {'E', "SETVAL"}, {'M', "VALUE"}, {'N', "ANYCAST"},
};

struct UnitOfId {
    WyxId id;
    const char* unit;
};

constexpr UnitOfId kUnits[] = {
    {4128, "C"},   {4178, "C"},   {4179, "C"},   {4129, "V"},   {4176, "V"},  {4177, "V"},
    {4151, "dBm"}, {4207, "dBm"}, {4208, "dBm"}, {4233, "mW"},  {12282, "dB"},
};

void EndProgram(int exitStatus)
{
    // _Exit runs no exit handlers or static destructors and need not flush the streams, so both
    // are flushed first or the last messages could be lost.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitStatus);
}

_WyxParameterInfo MakeUnknownName()
{
    // Only the name is set; the id stays kWyxNoId, by which a caller can tell this record from a
    // real definition.
    _WyxParameterInfo info;
    info.SetName(TWYXIdentifiers::kUnknownIdName);
    return info;
}

}  // namespace

void _WyxParameterInfo::SetName(std::string_view text)
{
    // One byte is kept for the closing zero: a text of 60 characters leaves its first 49 and a
    // zero at index 49.
    const size_t length = std::min(text.size(), sizeof name - 1);
    std::memcpy(name, text.data(), length);
    name[length] = '\0';
}

// Lookup tables built once after the load; the definitions never change afterwards.
struct TWYXIdentifierStore::Index {
    // One slot per possible ID: a lookup by ID is one load, with no hashing.
    std::vector<const TZorvaWyxValue*> byId = std::vector<const TZorvaWyxValue*>(size_t{1} << 16, nullptr);
    // Keyed by the lower-cased name, so a lookup must lower-case its text in the same way. Both
    // tables hold plain pointers obtained from base_, which must stay in place as long as they are
    // used.
    std::unordered_map<std::string, const TZorvaWyxValue*> byLowerName;
};

TWYXIdentifierStore::TWYXIdentifierStore(std::string path)
    : path_(std::move(path)), base_(std::make_unique<TZorvaWyxBase>()), onFailure_(EndProgram)
{
}

TWYXIdentifierStore::TWYXIdentifierStore(std::unique_ptr<TZorvaWyxBase> base)
    : base_(base ? std::move(base) : std::make_unique<TZorvaWyxBase>()), onFailure_(EndProgram)
{
    std::lock_guard<std::mutex> lock(loadLock_);
    // An empty base leaves loaded_ false. As path_ is empty too, the first lookup then reads no
    // file and goes straight to the failure report in Load.
    if (base_->ValueCount() > 0) {
        BuildIndex();
        loaded_.store(true, std::memory_order_release);
    }
}

TWYXIdentifierStore::~TWYXIdentifierStore() = default;

void TWYXIdentifierStore::SetFailureHandler(TWyxIdFileFailureHandler handler)
{
    std::lock_guard<std::mutex> lock(loadLock_);
    // An empty handler brings back EndProgram, so onFailure_ can be called without a test.
    onFailure_ = handler ? std::move(handler) : TWyxIdFileFailureHandler(EndProgram);
}

TWyxIdFileFailureHandler TWYXIdentifierStore::GetFailureHandler()
{
    std::lock_guard<std::mutex> lock(loadLock_);
    return onFailure_;
}

void TWYXIdentifierStore::Load()
{
    // The fast path without the lock. The acquire pairs with the release store made after
    // BuildIndex, so a thread that sees true also sees the finished index_.
    if (loaded_.load(std::memory_order_acquire))
        return;
    std::unique_lock<std::mutex> lock(loadLock_);
    // Checked again because another thread may have finished the load while this one waited; the
    // mutex gives the ordering, so relaxed is enough. After a reported failure the file is not
    // tried again, and lookups return their empty results.
    if (loaded_.load(std::memory_order_relaxed) || failureReported_)
        return;
    if (!path_.empty() && !base_->LoadFromFile(path_)) {
        // A file that failed part-way keeps the definitions read before the damage; say so once
        // on the debug output so that a damaged installation can be found.
        std::fprintf(stderr, "%s: %s\n", path_.c_str(), base_->GetLastError().c_str());
    }
    // The number of definitions decides, not the result of the load, so a file that broke off
    // part-way still serves with what was read.
    if (base_->ValueCount() > 0) {
        BuildIndex();
        loaded_.store(true, std::memory_order_release);
        return;
    }
    // Set before the lock is released, so that the message and the handler run once even when
    // several threads arrive. The handler is copied because onFailure_ may be replaced as soon as
    // the lock is gone.
    failureReported_ = true;
    TWyxIdFileFailureHandler onFailure = onFailure_;
    // The mutex is not recursive: a handler that did a lookup with the lock held would block
    // itself in Load. Unlocked, that lookup finds failureReported_ set and returns.
    lock.unlock();
    // Without a window the text goes to standard error, so that the user still learns why the
    // program ends.
    const std::string text(TWYXIdentifiers::kFileMissingText);
    if (GetUserDialogs())
        ShowInfoBox(text);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
    // A handler may return, and then the lookup that started the load goes on and gives its empty
    // result.
    onFailure(1);
}

void TWYXIdentifierStore::BuildIndex()
{
    auto index = std::make_unique<Index>();
    for (size_t i = 0; i < base_->ValueCount(); ++i) {
        const TZorvaWyxValue* value = base_->GetValue(i);
        // Only a definition written in the canonical text form is found by its ID.
        if (value->IDText == WyxIdToString(value->ID) && index->byId[value->ID] == nullptr)
            index->byId[value->ID] = value;
        // emplace keeps an existing entry, so of two definitions named "Temp" and "TEMP" the first
        // is found, just as the null test above keeps the first for an ID. Definitions left out of
        // byId are still found by name and by index.
        index->byLowerName.emplace(LowerCase(value->Description), value);
    }
    index_ = std::move(index);
}

const TZorvaWyxValue* TWYXIdentifierStore::FindByID(WyxId id)
{
    Load();
    // Load can return without definitions, and then index_ is null, so loaded_ must be tested
    // before the table is used.
    if (!loaded_.load(std::memory_order_acquire))
        return nullptr;
    return index_->byId[id];
}

int TWYXIdentifierStore::GetCount()
{
    Load();
    return loaded_.load(std::memory_order_acquire) ? static_cast<int>(base_->ValueCount()) : 0;
}

_WyxParameterInfo TWYXIdentifierStore::GetDefinitionByIndex(size_t index)
{
    Load();
    if (!loaded_.load(std::memory_order_acquire))
        return {};
    return TWYXIdentifiers::MakeDefinition(base_->GetValue(index));
}

const TZorvaWyxValue* TWYXIdentifierStore::FindDefinitionByID(WyxId id)
{
    return FindByID(id);
}

_WyxParameterInfo TWYXIdentifierStore::GetDefinitionByID(WyxId id)
{
    return TWYXIdentifiers::MakeDefinition(FindByID(id));
}

std::string TWYXIdentifierStore::GetName(WyxId id)
{
    const TZorvaWyxValue* value = FindByID(id);
    return value ? value->Description : std::string();
}

_WyxParameterInfo TWYXIdentifierStore::FindDefinitionByName(std::string_view name)
{
    Load();
    // A failed load and an unknown name give the same record; GetName, in contrast, returns an
    // empty string for an ID it does not find.
    if (!loaded_.load(std::memory_order_acquire))
        return TWYXIdentifiers::UnknownName();
    auto it = index_->byLowerName.find(LowerCase(name));
    if (it == index_->byLowerName.end())
        return TWYXIdentifiers::UnknownName();
    return TWYXIdentifiers::MakeDefinition(it->second);
}

TWyxStaticChoiceList TWYXIdentifierStore::GetStaticChoices(WyxId id)
{
    TWyxStaticChoiceList choices;
    const TZorvaWyxValue* value = FindByID(id);
    // An ID without a definition and a definition without choices both give an empty list.
    if (!value)
        return choices;
    for (const TZorvaWyxStaticChoise& choice : value->StaticChoices.Choices)
        choices.emplace_back(choice.Description, choice.Value);
    return choices;
}

std::string TWYXIdentifierStore::GetFileInfoText()
{
    Load();
    const TZorvaWyxFileInfo& info = base_->FileInfo;
    // Compares text, not numbers: an empty count and "0" fail the test, while "1" or "250" pass.
    // Load has to come first because it fills in the file information.
    if (info.IDCount > std::string("0")) {
        return "WYX ID File Version: " + info.Version + " Number of ID:s" + info.IDCount +
               " Creation date:" + info.CreationDate + " Modification date:" + info.ModificationDate;
    }
    return "WYX ID File not found, using header. Number of values: " +
           std::to_string(static_cast<unsigned>(GetCount()));
}

// The registry of the process.

namespace {

std::mutex& StoreSlotLock()
{
    // A static inside a function is built on first use, so the lock is ready even when a static
    // initializer elsewhere asks for the registry.
    static std::mutex lock;
    return lock;
}

std::unique_ptr<TWYXIdentifierStore>& StoreSlot()
{
    static std::unique_ptr<TWYXIdentifierStore> store;
    return store;
}

}  // namespace

TWYXIdentifierStore& TWYXIdentifiers::Store()
{
    // Created once, safely against two threads arriving together (after that the check is one
    // load, which matters to the packet parser); replaced only by the test hooks below.
    static const bool created = [] {
        std::lock_guard<std::mutex> lock(StoreSlotLock());
        if (!StoreSlot())
            StoreSlot() = std::make_unique<TWYXIdentifierStore>(DefaultFilePath());
        return true;
    }();
    (void)created;
    // The slot is read without StoreSlotLock, so UseDefinitions must not run while another thread
    // does a lookup. Replacing the store also ends the references and definition pointers taken
    // from the old one.
    return *StoreSlot();
}

const _WyxParameterInfo& TWYXIdentifiers::UnknownName()
{
    static const _WyxParameterInfo unknown = MakeUnknownName();
    return unknown;
}

std::string TWYXIdentifiers::DefaultFilePath()
{
    return GetProgramDirectory() + std::string(kIdFileName);
}

TZorvaWyxBase& TWYXIdentifiers::GetBase()
{
    // Does not start the load; a caller that needs the definitions calls Load first. Changes made
    // through this reference after the load do not reach the lookup tables, which are built once.
    return const_cast<TZorvaWyxBase&>(Store().GetBase());
}

std::mutex& TWYXIdentifiers::GetLock()
{
    return Store().GetLoadLock();
}

void TWYXIdentifiers::Load()
{
    Store().Load();
}

int TWYXIdentifiers::GetCount()
{
    return Store().GetCount();
}

_WyxParameterInfo TWYXIdentifiers::GetDefinitionByIndex(size_t index)
{
    return Store().GetDefinitionByIndex(index);
}

_WyxParameterInfo TWYXIdentifiers::GetDefinitionByID(WyxId id)
{
    return Store().GetDefinitionByID(id);
}

const TZorvaWyxValue* TWYXIdentifiers::FindDefinitionByID(WyxId id)
{
    return Store().FindDefinitionByID(id);
}

_WyxParameterInfo TWYXIdentifiers::MakeDefinition(const TZorvaWyxValue* definition)
{
    _WyxParameterInfo info;
    // The empty record has no name, unlike the one from UnknownName, whose name holds a notice for
    // the user; the id is kWyxNoId in both.
    if (!definition)
        return info;
    // The record's name may be cut to 49 characters, while GetName returns the whole description.
    info.SetName(definition->Description);
    info.id = definition->GetID();
    info.readable = definition->Readable;
    info.writable = definition->Writable;
    info.valueType = definition->ValueType;
    info.kind = definition->EditorKind;
    return info;
}

std::string TWYXIdentifiers::GetName(WyxId id)
{
    return Store().GetName(id);
}

_WyxParameterInfo TWYXIdentifiers::FindDefinitionByName(std::string_view name)
{
    return Store().FindDefinitionByName(name);
}

TWyxStaticChoiceList TWYXIdentifiers::GetStaticChoices(WyxId id)
{
    return Store().GetStaticChoices(id);
}

std::string TWYXIdentifiers::GetUnit(WyxId id)
{
    for (const UnitOfId& entry : kUnits) {
        if (entry.id == id)
            return entry.unit;
    }
    return std::string();
}

std::string TWYXIdentifiers::CommandToText(char command)
{
    for (const CommandName& entry : kCommandNames) {
        if (entry.command == command)
            return entry.name;
    }
    return "UNKNOWN";
}

char TWYXIdentifiers::TextToCommand(std::string_view text)
{
    for (const CommandName& entry : kCommandNames) {
        if (text == entry.name)
            return entry.command;
    }
    // No command in the table is 0, so 0 can stand for no match: "VALUE" gives 'M', "value" gives
    // 0.
    return 0;
}

std::string TWYXIdentifiers::GetFileInfoText()
{
    return Store().GetFileInfoText();
}

void TWYXIdentifiers::SetFailureHandler(TWyxIdFileFailureHandler handler)
{
    Store().SetFailureHandler(std::move(handler));
}

bool TWYXIdentifiers::UseDefinitionFile(const std::string& path)
{
    auto base = std::make_unique<TZorvaWyxBase>();
    const bool ok = base->LoadFromFile(path);
    // The new definitions are installed even when the load failed. Those read before the damage
    // are then used; if there are none, the next lookup reports the failure.
    UseDefinitions(std::move(base));
    return ok;
}

void TWYXIdentifiers::UseDefinitions(std::unique_ptr<TZorvaWyxBase> base)
{
    // The handler is carried over so that one installed earlier survives the exchange. Store() has
    // to be called before StoreSlotLock is taken below, because its first call takes the same lock
    // to fill the slot and would otherwise block.
    TWyxIdFileFailureHandler onFailure = Store().GetFailureHandler();
    auto store = std::make_unique<TWYXIdentifierStore>(std::move(base));
    store->SetFailureHandler(std::move(onFailure));
    std::lock_guard<std::mutex> lock(StoreSlotLock());
    StoreSlot() = std::move(store);
}

}  // namespace wyx
