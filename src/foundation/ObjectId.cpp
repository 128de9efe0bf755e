// Object identifiers and type names of the data model.

#include "foundation/ObjectId.h"

#include <cstdio>
#include <mutex>
#include <random>

#include "platform/DateTime.h"

namespace wyx {

namespace {

std::mutex g_suffixLock;  // guards the fields below
std::string g_lastSecond;
int g_nextNumber = 0;
std::mt19937 g_random{std::random_device{}()};

std::string SecondText()
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    DecodeDateTime(Now(), y, mo, d, h, mi, s, ms);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
    return buf;
}

}  // namespace

std::string ObjectTypeName(int type)
{
    static const char* const names[] = {"Modem", "Network", "System",  "Event",  "Link",
                                        "Command", "Property", "Trigger", "Action", "Log"};
    if (type < 0 || type > 9)
        return {};
    return names[type];
}

std::string MakeObjectIdSuffix()
{
    // The clock is read under the lock too: a thread holding an older second must not come
    // back after a newer one and restart the count of that second.
    std::lock_guard<std::mutex> g(g_suffixLock);
    std::string second = SecondText();
    // Within one second the number counts on from the last one, so only a clock that steps back
    // into an earlier second could meet an old pair; a fresh random start makes even that
    // unlikely.
    if (second != g_lastSecond) {
        g_lastSecond = second;
        g_nextNumber = std::uniform_int_distribution<int>(0, 32767)(g_random);
    }
    return second + std::to_string(g_nextNumber++);
}

std::string MakeObjectId(int type)
{
    return "TYPE" + std::to_string(type) + MakeObjectIdSuffix();
}

bool IsObjectIdOfType(std::string_view id, int type)
{
    const std::string prefix = "TYPE" + std::to_string(type);
    return id.size() >= 5 && prefix.size() == 5 && id.substr(0, 5) == prefix;
}

int GetObjectIdType(std::string_view id)
{
    if (id.size() < 5 || id[4] < '0' || id[4] > '9')
        return 0;
    return id[4] - '0';
}

std::string ExtensionOfFilterIndex(int filterIndex)
{
    return filterIndex == 3 ? ".wqx" : ".wqxd";
}

}  // namespace wyx
