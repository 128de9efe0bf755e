#pragma once
// The WYX ID definition database: what every WYX ID means (name, value type, access, editor kind,
// static choices) and the protocol's error codes, read from the ID definition file "ZorvaWYX.ID".

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/WYXIds.h"

namespace wyx {

class TXMLFile;
class TQVXMLNode;
class TProtector;

// The ID definition file: its name in the program folder, the scrambling key of its container and
// the names of its elements and leaves.
inline constexpr std::string_view kIdFileName = "ZorvaWYX.ID";
inline constexpr std::string_view kIdFileKey = "ZwX-1d.Def!q7Rk#v2Lp9m";  // 22 characters
inline constexpr std::string_view kIdFileTitle = "Zorva WYX ID Definitions";
inline constexpr std::string_view kIdFileInfo = "FILE_INFO";
inline constexpr std::string_view kIdErrorList = "WYX_ERROR_LIST";
inline constexpr std::string_view kIdError = "WYX_ERROR";
inline constexpr std::string_view kIdList = "WYX_ID_LIST";
inline constexpr std::string_view kIdDefinition = "WYX_ID";
inline constexpr std::string_view kIdId = "WYX_ID";
inline constexpr std::string_view kIdDescription = "WYX_DESCRIPTION";
inline constexpr std::string_view kIdType = "WYX_TYPE";
inline constexpr std::string_view kIdReadable = "WYX_READABLE";
inline constexpr std::string_view kIdWritable = "WYX_WRITABLE";
inline constexpr std::string_view kIdCommand = "COMMAND";
inline constexpr std::string_view kIdEditorKind = "VALUE_TYPE";
inline constexpr std::string_view kIdStaticChoices = "STATIC_CHOISES";
inline constexpr std::string_view kIdStaticValues = "STATIC_VALUES";
inline constexpr std::string_view kIdStaticDescriptions = "STATIC_DESCRIPTIONS";
inline constexpr std::string_view kIdErrorDescription = "DESCRIPTION";
inline constexpr std::string_view kIdErrorValue = "VALUE";
inline constexpr std::string_view kIdErrorValueDescription = "VALUE_DESCRIPTION";
inline constexpr std::string_view kIdCommandName = "COMMAND_NAME";
inline constexpr std::string_view kIdCommandParameters = "COMMAND_PARAMETERS";
inline constexpr std::string_view kIdCreationDate = "CREATION_DATE";
inline constexpr std::string_view kIdModificationDate = "MODIFICATION_DATE";
inline constexpr std::string_view kIdVersion = "VERSION";
inline constexpr std::string_view kIdErrorCount = "WYX_ERROR_COUNT";
inline constexpr std::string_view kIdIdCount = "WYX_ID_COUNT";

// One fixed value an ID may take.
class TZorvaWyxStaticChoise {
public:
    // The value is hexadecimal text; it is kept as unsigned decimal text. Throws Exception when it
    // is no hexadecimal text.
    TZorvaWyxStaticChoise(std::string description, std::string_view hexValue);

    int ValueType = vtNone;
    std::string Description;
    std::string Value;
};

// The static choices of one ID, in definition order.
class TZorvaWyxStaticChoises {
public:
    void AddChoice(std::string description, std::string_view hexValue);
    void Clear() { Choices.clear(); }
    size_t Count() const { return Choices.size(); }
    // Empty when the index is not below Count().
    std::string GetDescription(size_t index) const;
    std::string GetValue(size_t index) const;
    void SetValueType(int type);

    std::vector<TZorvaWyxStaticChoise> Choices;
    int ValueType = vtNone;
};

// One ID definition.
class TZorvaWyxValue {
public:
    explicit TZorvaWyxValue(std::string idText);

    WyxId GetID() const { return ID; }
    const std::string& GetIDText() const { return IDText; }
    const std::string& GetDescription() const { return Description; }
    void SetDescription(std::string description) { Description = std::move(description); }
    void SetValueType(int type);
    void SetValueTypeName(std::string_view name);
    void AddStaticChoice(std::string description, std::string_view hexValue);

    TZorvaWyxStaticChoises StaticChoices;
    int ValueType = vtNone;
    int EditorKind = ekDynamic;
    std::string IDText;
    std::string Description;
    WyxId ID = 0;
    uint8_t Readable = 0;
    uint8_t Writable = 0;
};

// One protocol error code.
class TZorvaWyxError {
public:
    TZorvaWyxError(std::string description, std::string value)
        : Description(std::move(description)), Value(std::move(value)) {}

    std::string Description;
    std::string Value;
};

// The file's own information; the counts are texts as the file has them.
class TZorvaWyxFileInfo {
public:
    TZorvaWyxFileInfo();
    // Missing leaves take their defaults; a null node leaves everything unchanged.
    void ReadFromNode(TQVXMLNode* node);
    const std::string& GetVersion() const { return Version; }

    std::string Version;
    std::string CreationDate;
    std::string ModificationDate;
    std::string IDCount;
    std::string ErrorCount;
};

// The database. Read only once filled: several threads may read it without a lock.
class TZorvaWyxBase {
public:
    TZorvaWyxBase();
    ~TZorvaWyxBase();
    TZorvaWyxBase(const TZorvaWyxBase&) = delete;
    TZorvaWyxBase& operator=(const TZorvaWyxBase&) = delete;

    // Reads an ID file. A missing file gives true and reads nothing. A damaged, foreign or
    // truncated file, missing lists, FILE_INFO or leaves give false; definitions read before the
    // failure stay. Never throws.
    bool LoadFromFile(const std::string& path);
    // The same from the document text that the container holds (the build tool checks its
    // source with it).
    bool LoadFromText(const std::string& text);

    bool ReadValueList(TQVXMLNode* node);
    bool ReadValue(TQVXMLNode* node);
    bool ReadErrorList(TQVXMLNode* node);

    // The first definition whose ID text equals the key; null when there is none.
    const TZorvaWyxValue* FindValue(std::string_view idText) const;
    size_t ValueCount() const { return Values.size(); }
    // Null when the index is not below ValueCount().
    const TZorvaWyxValue* GetValue(size_t index) const;

    // Why the last load failed; empty after a load that succeeded.
    const std::string& GetLastError() const { return LastError; }

    std::unique_ptr<TXMLFile> XMLFile;
    std::unique_ptr<TProtector> Protector;
    std::vector<std::unique_ptr<TZorvaWyxValue>> Values;
    std::vector<std::unique_ptr<TZorvaWyxError>> Errors;
    TZorvaWyxFileInfo FileInfo;

private:
    bool ReadDocument();

    std::string LastError;
};

}  // namespace wyx
