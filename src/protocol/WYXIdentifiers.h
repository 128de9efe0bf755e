#pragma once
// The process-wide identifier registry: what a WYX ID means (name, value type, access, editor
// kind, static choices, display unit), loaded from the ID definition file on first use.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/WYXIds.h"

namespace wyx {

class TZorvaWyxBase;
class TZorvaWyxValue;

// The definition record that the lookups return by value.
struct _WyxParameterInfo {
    char name[50] = {};  // zero-terminated, at most 49 characters
    WyxId id = kWyxNoId;
    uint8_t readable = 0;
    uint8_t writable = 0;
    int32_t valueType = vtNone;
    int32_t kind = ekDynamic;

    std::string Name() const { return name; }
    // Copies the text, cut to 49 characters.
    void SetName(std::string_view text);
};

// Static choices as (description, value) pairs; the value is unsigned decimal text.
using TWyxStaticChoiceList = std::vector<std::pair<std::string, std::string>>;

// Called once when the ID file yields no definitions, after the user was told. Gets the exit
// status the program should end with.
using TWyxIdFileFailureHandler = std::function<void(int exitStatus)>;

// One set of loaded definitions with every lookup. The registry holds the process's one store;
// tests and tools may build their own from any file.
class TWYXIdentifierStore {
public:
    // path: the ID file, read on the first lookup.
    explicit TWYXIdentifierStore(std::string path);
    // Takes definitions that are already loaded (nothing is read from a file).
    explicit TWYXIdentifierStore(std::unique_ptr<TZorvaWyxBase> base);
    ~TWYXIdentifierStore();
    TWYXIdentifierStore(const TWYXIdentifierStore&) = delete;
    TWYXIdentifierStore& operator=(const TWYXIdentifierStore&) = delete;

    // Loads the file once, under the store's lock. When it yields no definitions the user is told
    // through the message interface and the failure handler runs; this happens once.
    void Load();
    void SetFailureHandler(TWyxIdFileFailureHandler handler);
    TWyxIdFileFailureHandler GetFailureHandler();
    std::mutex& GetLoadLock() { return loadLock_; }

    const TZorvaWyxBase& GetBase() const { return *base_; }
    int GetCount();
    _WyxParameterInfo GetDefinitionByIndex(size_t index);
    _WyxParameterInfo GetDefinitionByID(WyxId id);
    // The definition itself, without building a record; null when the ID has none.
    const TZorvaWyxValue* FindDefinitionByID(WyxId id);
    std::string GetName(WyxId id);
    // The first definition whose name equals the text in any letter case; the unknown-name
    // record when none does.
    _WyxParameterInfo FindDefinitionByName(std::string_view name);
    TWyxStaticChoiceList GetStaticChoices(WyxId id);
    std::string GetFileInfoText();

private:
    const TZorvaWyxValue* FindByID(WyxId id);
    void BuildIndex();

    std::string path_;
    std::unique_ptr<TZorvaWyxBase> base_;
    std::mutex loadLock_;
    std::atomic_bool loaded_{false};
    bool failureReported_ = false;
    TWyxIdFileFailureHandler onFailure_;
    struct Index;
    std::unique_ptr<Index> index_;
};

// All lookups of the process. The first lookup that needs definitions loads "ZorvaWYX.ID" from the
// program folder; afterwards the definitions are read without a lock.
class TWYXIdentifiers {
public:
    // The record for names that no definition has; its id is kWyxNoId.
    static const _WyxParameterInfo& UnknownName();
    static constexpr std::string_view kUnknownIdName = "*** Unknown ID. Update your ZORVAWYX.ID file.";
    static constexpr std::string_view kFileMissingText =
        "The file ZorvaWYX.ID was not found in the program directory.\r\n"
        "Please re-install the software.";

    static TZorvaWyxBase& GetBase();
    static std::mutex& GetLock();
    static void Load();

    static int GetCount();
    static _WyxParameterInfo GetDefinitionByIndex(size_t index);
    static _WyxParameterInfo GetDefinition(size_t index) { return GetDefinitionByIndex(index); }
    static _WyxParameterInfo GetDefinitionByID(WyxId id);
    // The definition itself, for hot paths that need one field of it; null when the ID has none.
    // Valid while the process's definitions are (tests may replace them).
    static const TZorvaWyxValue* FindDefinitionByID(WyxId id);
    // Null gives the empty record.
    static _WyxParameterInfo MakeDefinition(const TZorvaWyxValue* definition);
    static std::string GetName(WyxId id);
    static _WyxParameterInfo FindDefinitionByName(std::string_view name);
    static TWyxStaticChoiceList GetStaticChoices(WyxId id);
    // "C", "V", "dBm", "mW" or "dB" for the IDs that have a unit; empty otherwise. Loads nothing.
    static std::string GetUnit(WyxId id);
    static uint8_t GetGroup(WyxId id) { return static_cast<uint8_t>((id >> 12) & 0xF); }
    // "ACK", "ERROR", "GETVAL", "SETVAL", "VALUE", "ANYCAST"; "UNKNOWN" for any other byte.
    static std::string CommandToText(char command);
    // Exact, case-sensitive; 0 for any other text.
    static char TextToCommand(std::string_view text);
    static std::string GetFileInfoText();

    // How the program ends when the ID file yields no definitions. The default flushes the
    // standard streams and ends the process at once with the given status; a GUI program may
    // install one that leaves its event loop instead.
    static void SetFailureHandler(TWyxIdFileFailureHandler handler);

    // For tests and tools, before other threads use the registry: replaces the process's
    // definitions. UseDefinitionFile loads the file now and returns the load's result.
    static bool UseDefinitionFile(const std::string& path);
    static void UseDefinitions(std::unique_ptr<TZorvaWyxBase> base);
    // The path that the registry reads by default: the program folder + "ZorvaWYX.ID".
    static std::string DefaultFilePath();

private:
    static TWYXIdentifierStore& Store();
};

}  // namespace wyx
