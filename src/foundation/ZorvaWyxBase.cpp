// Reading the ID definition file into the definition database.

#include "foundation/ZorvaWyxBase.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>

#include "foundation/Protector.h"
#include "foundation/TextHelpers.h"
#include "foundation/QVXMLNode.h"
#include "foundation/XMLFile.h"
#include "platform/Convert.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"

namespace wyx {

namespace {

// Today in the fixed short date form of the programs, YYYY-MM-DD.
std::string ShortDateText()
{
    int year = 0, month = 0, day = 0;
    DecodeDate(Date(), year, month, day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

// A leaf that a definition must have; a missing one fails the load.
std::string RequiredLeaf(TQVXMLNode& node, std::string_view name)
{
    const TXMLAttribute* leaf = node.GetAttributeByName(std::string(name), 0);
    if (!leaf)
        throw Exception("missing leaf " + std::string(name));
    return leaf->Value;
}

// The fallback replaces only a missing leaf; a leaf that is present but empty gives the empty
// text.
std::string OptionalLeaf(TQVXMLNode& node, std::string_view name, std::string_view fallback)
{
    const TXMLAttribute* leaf = node.GetAttributeByName(std::string(name), 0);
    return leaf ? leaf->Value : std::string(fallback);
}

}  // namespace

// The value is kept as the decimal text of the converted number, not as the hex text of the file.
TZorvaWyxStaticChoise::TZorvaWyxStaticChoise(std::string description, std::string_view hexValue)
    : Description(std::move(description)), Value(std::to_string(ZorvaBase::StringHexToInt(hexValue)))
{
}

// The choice takes over the list's current type, and SetValueType updates the choices already
// there, so type and choices may be set in either order.
void TZorvaWyxStaticChoises::AddChoice(std::string description, std::string_view hexValue)
{
    TZorvaWyxStaticChoise choice(std::move(description), hexValue);
    choice.ValueType = ValueType;
    Choices.push_back(std::move(choice));
}

// An index past the end gives the same empty text as a choice with an empty description.
std::string TZorvaWyxStaticChoises::GetDescription(size_t index) const
{
    return index < Choices.size() ? Choices[index].Description : std::string();
}

std::string TZorvaWyxStaticChoises::GetValue(size_t index) const
{
    return index < Choices.size() ? Choices[index].Value : std::string();
}

void TZorvaWyxStaticChoises::SetValueType(int type)
{
    ValueType = type;
    for (TZorvaWyxStaticChoise& choice : Choices)
        choice.ValueType = type;
}

// An ID text that is no ID text throws EConvertError (the load then fails).
TZorvaWyxValue::TZorvaWyxValue(std::string idText)
    : IDText(std::move(idText)), ID(StringToWyxId(IDText))
{
}

// The type is handed on to the choices so that both stay equal; writing ValueType directly would
// skip that.
void TZorvaWyxValue::SetValueType(int type)
{
    ValueType = type;
    StaticChoices.SetValueType(type);
}

// An unknown type name becomes vtNone and does not fail the load.
void TZorvaWyxValue::SetValueTypeName(std::string_view name)
{
    SetValueType(ValueTypeFromName(name));
}

void TZorvaWyxValue::AddStaticChoice(std::string description, std::string_view hexValue)
{
    StaticChoices.AddChoice(std::move(description), hexValue);
}

TZorvaWyxFileInfo::TZorvaWyxFileInfo()
    : Version("v0.00"), CreationDate(ShortDateText()), IDCount("0"), ErrorCount("0")
{
}

// A missing leaf resets its field to the default instead of keeping the value of an earlier load.
// The two counts are taken as the file states them and are not compared with the lists read later.
void TZorvaWyxFileInfo::ReadFromNode(TQVXMLNode* node)
{
    if (!node)
        return;
    Version = OptionalLeaf(*node, kIdVersion, "v0.00");
    CreationDate = OptionalLeaf(*node, kIdCreationDate, ShortDateText());
    ModificationDate = OptionalLeaf(*node, kIdModificationDate, "");
    IDCount = OptionalLeaf(*node, kIdIdCount, "0");
    ErrorCount = OptionalLeaf(*node, kIdErrorCount, "0");
}

TZorvaWyxBase::TZorvaWyxBase()
    : XMLFile(std::make_unique<TXMLFile>()), Protector(std::make_unique<TProtector>())
{
    // LoadFromFile relies on these settings for every load and does not set them again.
    Protector->Key = std::string(kIdFileKey);
    Protector->Compress = 1;
    Protector->UseTag = 0;
}

TZorvaWyxBase::~TZorvaWyxBase() = default;

bool TZorvaWyxBase::LoadFromFile(const std::string& path)
{
    LastError.clear();
    std::error_code ec;
    // A missing file counts as success and leaves the definitions already loaded in place. With
    // the error code, exists does not throw, and a path that cannot be examined is treated as
    // missing too.
    if (!std::filesystem::exists(path, ec))
        return true;
    try {
        Protector->LoadFromFile(path);
        // Throwing sends a refused container through the same handler as a read error, so
        // LastError is set in one place.
        if (Protector->Loaded != 1)
            throw Exception("the container was not accepted");
        XMLFile->Clear();
        // TXMLFile::Clear leaves Lines alone, and LoadFromText parses the existing lines when its
        // text is empty. Without this step an empty document would load the previous one again.
        XMLFile->Lines.Clear();
        XMLFile->LoadFromText(Protector->Data);
        Protector->Data.clear();
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
    return ReadDocument();
}

bool TZorvaWyxBase::LoadFromText(const std::string& text)
{
    LastError.clear();
    try {
        XMLFile->Clear();
        XMLFile->Lines.Clear();
        XMLFile->LoadFromText(text);
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
    return ReadDocument();
}

// Reads the file information, the definitions and the errors in that order, replacing each as it
// goes. A failure does not restore the earlier contents: when the error list is missing, for
// example, the new definitions are already in place.
bool TZorvaWyxBase::ReadDocument()
{
    try {
        TQVXMLNode* info = XMLFile->GetNodeByName(std::string(kIdFileInfo), 0);
        if (!info)
            throw Exception("no " + std::string(kIdFileInfo));
        FileInfo.ReadFromNode(info);
        if (!ReadValueList(XMLFile->GetNodeByName(std::string(kIdList), 0))) {
            // ReadValue has already left a more exact message when a definition lacks its static
            // choices, so only an empty LastError gets the general one.
            if (LastError.empty())
                LastError = "no " + std::string(kIdList);
            return false;
        }
        if (!ReadErrorList(XMLFile->GetNodeByName(std::string(kIdErrorList), 0))) {
            LastError = "no " + std::string(kIdErrorList);
            return false;
        }
    } catch (const std::exception& e) {
        LastError = e.what();
        // This names the last definition stored. If the third one lacks a required leaf, the text
        // names the second; if its choices are incomplete, it names the third itself, which is
        // stored before its choices are read.
        if (!Values.empty())
            LastError += " (after definition " + Values.back()->IDText + ")";
        return false;
    }
    return true;
}

// The old definitions are destroyed even when the node is null, so pointers obtained from
// FindValue or GetValue end here.
bool TZorvaWyxBase::ReadValueList(TQVXMLNode* node)
{
    Values.clear();
    if (!node)
        return false;
    for (uint32_t i = 0; i < node->GetChildCount(); ++i) {
        if (!ReadValue(node->GetChild(i)))
            return false;
    }
    return true;
}

bool TZorvaWyxBase::ReadValue(TQVXMLNode* node)
{
    if (!node)
        return false;
    auto value = std::make_unique<TZorvaWyxValue>(RequiredLeaf(*node, kIdId));
    // The type is set before the choices are added, so each choice receives it in AddChoice.
    value->SetValueTypeName(RequiredLeaf(*node, kIdType));
    value->SetDescription(RequiredLeaf(*node, kIdDescription));
    // Every integer other than 0 means true; a text that is no integer throws and ends the load.
    value->Readable = StrToInt(RequiredLeaf(*node, kIdReadable)) != 0;
    value->Writable = StrToInt(RequiredLeaf(*node, kIdWritable)) != 0;
    value->EditorKind = EditorKindFromName(RequiredLeaf(*node, kIdEditorKind));
    // The reference is taken before the move empties the pointer. It stays valid because only
    // ownership passes to Values; the object keeps its place.
    TZorvaWyxValue& added = *value;
    Values.push_back(std::move(value));

    TQVXMLNode* choices = node->GetChildByName(std::string(kIdStaticChoices), 0);
    // The element is required even for a definition without choices, whose two lists may then be
    // empty.
    if (!choices) {
        LastError = "definition " + added.IDText + " has no " + std::string(kIdStaticChoices);
        return false;
    }
    TQVXMLNode* descriptions = choices->GetChildByName(std::string(kIdStaticDescriptions), 0);
    TQVXMLNode* values = choices->GetChildByName(std::string(kIdStaticValues), 0);
    if (!descriptions || !values)
        throw Exception("definition " + added.IDText + " has incomplete static choices");
    added.StaticChoices.Clear();
    // Descriptions and values are paired by position and the shorter list sets the count: five
    // descriptions with four values give four choices.
    const uint32_t count = std::min(descriptions->GetAttributeCount(), values->GetAttributeCount());
    for (uint32_t i = 0; i < count; ++i)
        added.AddStaticChoice(descriptions->GetAttribute(i)->Value, values->GetAttribute(i)->Value);
    return true;
}

// This is more lenient than the definitions: a null child is skipped and missing leaves become
// empty texts. Only a missing list fails, not an empty one.
bool TZorvaWyxBase::ReadErrorList(TQVXMLNode* node)
{
    Errors.clear();
    if (!node)
        return false;
    for (uint32_t i = 0; i < node->GetChildCount(); ++i) {
        TQVXMLNode* child = node->GetChild(i);
        if (!child)
            continue;
        std::string description = OptionalLeaf(*child, kIdErrorDescription, "");
        std::string valueDescription = OptionalLeaf(*child, kIdErrorValueDescription, "");
        std::string value = OptionalLeaf(*child, kIdErrorValue, "");
        // The two descriptions are joined without a separator, so a blank between them has to come
        // from the file.
        Errors.push_back(std::make_unique<TZorvaWyxError>(valueDescription + description, value));
    }
    return true;
}

// The texts are compared, not the IDs: "01.33" does not find "1.33", although both convert to the
// same ID. If an ID text occurs twice, the first definition wins.
const TZorvaWyxValue* TZorvaWyxBase::FindValue(std::string_view idText) const
{
    for (const auto& value : Values) {
        if (value->IDText == idText)
            return value.get();
    }
    return nullptr;
}

const TZorvaWyxValue* TZorvaWyxBase::GetValue(size_t index) const
{
    return index < Values.size() ? Values[index].get() : nullptr;
}

}  // namespace wyx
