// Object identifiers and type names of the data model.

#include "foundation/ObjectId.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <random>

namespace wyx {

namespace {

std::mutex g_suffixLock;  // guards the fields below
std::string g_lastSecond;
time_t g_lastClockSecond = -1;
int g_nextNumber = 0;
std::mt19937 g_random{std::random_device{}()};

// The local time of the clock's second as "yyyy-mm-dd hh:mm:ss". Readers and writers of files
// make objects by the thousand: the text is made once per second of the clock. Called under
// g_suffixLock.
const std::string& SecondText()
{
    const time_t t = std::time(nullptr);
    if (t == g_lastClockSecond)
        return g_lastSecond;
    struct tm lt {};
    localtime_r(&t, &lt);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", lt.tm_year + 1900, lt.tm_mon + 1,
                  lt.tm_mday, lt.tm_hour, lt.tm_min, lt.tm_sec);
    g_lastClockSecond = t;
    if (g_lastSecond != buf) {
        g_lastSecond = buf;
        // Within one second the number counts on from the last one, so only a clock that steps
        // back into an earlier second could meet an old pair; a fresh random start makes even
        // that unlikely.
        g_nextNumber = std::uniform_int_distribution<int>(0, 32767)(g_random);
    }
    return g_lastSecond;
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
    std::string suffix = SecondText();
    char number[16];
    const auto end = std::to_chars(number, number + sizeof number, g_nextNumber++).ptr;
    suffix.append(number, end);
    return suffix;
}

std::string MakeObjectId(int type)
{
    std::string id = "TYPE";
    id.reserve(4 + 12 + 19 + 11);
    char number[16];
    id.append(number, std::to_chars(number, number + sizeof number, type).ptr);
    id += MakeObjectIdSuffix();
    return id;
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
