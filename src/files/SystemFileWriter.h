#pragma once
// The element walk that both system-file writers share: every element of a system in the
// file's order with its value text, handed to a sink that turns it into text (string writer)
// or into document nodes (document writer). Progress is reported per modem.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/DateTime.h"

namespace wyx {

class TMSystem;
class TMMonitoringSettings;
class TMNetwork;
class TMModem;
class TMProperty;
class TMLink;
class TMAction;
struct TMPollItem;
class TMTrigger;
class TWYXConnection;
class TWYXProgressTracker;

// What a writer does with the walk. Levels are the string writer's indentation levels.
class IXmlElementSink {
public:
    virtual ~IXmlElementSink() = default;
    virtual void Scalar(int level, const char* name, std::string_view value) = 0;
    virtual void Open(int level, const char* name) = 0;
    virtual void Close(int level, const char* name) = 0;
    // A container that is written self-closing when it will have no children (terminalList).
    virtual void OpenMaybeEmpty(int level, const char* name, bool empty) = 0;
    virtual void CloseMaybeEmpty(int level, const char* name, bool empty) = 0;
};

// The string writer's sink: each element appended as text at its level.
class TXmlStringSink final : public IXmlElementSink {
public:
    explicit TXmlStringSink(std::string& out) : out_(out) {}

    void Scalar(int level, const char* name, std::string_view value) override;
    void Open(int level, const char* name) override;
    void Close(int level, const char* name) override;
    void OpenMaybeEmpty(int level, const char* name, bool empty) override;
    void CloseMaybeEmpty(int level, const char* name, bool empty) override;

private:
    std::string& out_;
};

// The fixed indentation level of each element kind in the string writer.
namespace XmlLevel {
inline constexpr int kRoot = 0;
inline constexpr int kSystem = 1;
inline constexpr int kSystemChild = 2;
inline constexpr int kSettingsChild = 3;
inline constexpr int kNetwork = 3;
inline constexpr int kListItem = 4;
inline constexpr int kNetworkChild = 4;
inline constexpr int kItemChild = 5;
inline constexpr int kModem = 5;
inline constexpr int kLink = 5;
inline constexpr int kModemChild = 6;
inline constexpr int kLinkChild = 6;
inline constexpr int kTerminal = 7;
inline constexpr int kProperty = 7;
inline constexpr int kPropertyChild = 8;
}  // namespace XmlLevel

class TSystemFileWalker {
public:
    TSystemFileWalker(IXmlElementSink& sink, TWYXProgressTracker* progress)
        : sink_(sink), progress_(progress)
    {
    }

    void writeSystem(TMSystem& system);
    void writeMonitoringSettings(TMMonitoringSettings& settings);
    void writePolledId(uint16_t id);
    void writePollItem(const TMPollItem& item);
    void writeTrigger(const TMTrigger& trigger);
    void writeAction(TMAction& action);
    void writeMapItem(const std::string& triggerId, const std::string& actionId);
    void writeNetwork(TMNetwork& network);
    void writeModem(TMModem& modem);
    void writeTerminal(uint32_t address);
    void writePropertyList(TMModem& modem);
    void writeProperty(TMProperty& property);
    void writeLink(const TMLink& link);

    // The model changes a write makes, done before the walk so that the walk itself only reads:
    // every modem (prototypes too) gets the identity properties it would create when read.
    static void PrepareSystem(TMSystem& system);
    // After a successful write: every connection written counts as saved.
    static void MarkConnectionsSaved(TMSystem& system);

private:
    void Report(const std::string& text);
    // The stored form of a connection. The modems of a network mostly use the network's: its
    // text is made once per walk.
    const std::string& ConnectionText(const TWYXConnection& connection);

    IXmlElementSink& sink_;
    TWYXProgressTracker* progress_;
    std::string progressPrefix_;
    int progressPosition_ = 0;
    const TWYXConnection* lastConnection_ = nullptr;
    std::string lastConnectionText_;
};

}  // namespace wyx
