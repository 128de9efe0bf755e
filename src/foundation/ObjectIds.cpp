// Object IDs and object type names.

#include "foundation/ObjectIds.h"

#include <atomic>
#include <cstdio>
#include <random>

#include "platform/DateTime.h"

namespace wyx {

// Makes and reads object IDs and names their types. MakeObjectId puts the prefix and type before a
// suffix whose number comes from one counter shared by all threads; the two readers look at no
// more than the first five characters.
std::string ObjectTypeName(int type)
{
    static const char* const kNames[] = {"Modem", "Network", "System", "Event", "Link",
                                         "Command", "Property", "Trigger", "Action", "Log"};
    if (type < 0 || type > 9)
        return {};
    return kNames[type];
}

namespace {
std::atomic<unsigned>& Sequence()
{
    static std::atomic<unsigned> sequence{std::random_device{}() % 32768u};
    return sequence;
}
}  // namespace

std::string MakeObjectIdSuffix()
{
    int year = 0, month = 0, day = 0, hour = 0, min = 0, sec = 0, msec = 0;
    DecodeDateTime(Now(), year, month, day, hour, min, sec, msec);
    char buf[64];
    // fetch_add reads and steps the counter in one operation, so two threads in the same second
    // get different numbers, such as 41 and 42.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d%u", year, month, day, hour, min,
                  sec, Sequence().fetch_add(1));
    return buf;
}

std::string MakeObjectId(int type) { return "TYPE" + std::to_string(type) + MakeObjectIdSuffix(); }

bool IsObjectIdOfType(std::string_view objectId, int type)
{
    const std::string prefix = "TYPE" + std::to_string(type);
    return objectId.size() >= 5 && prefix.size() == 5 && objectId.substr(0, 5) == prefix;
}

int GetObjectIdType(std::string_view objectId)
{
    // The first four characters are not compared: "ABCD7" gives 7.
    if (objectId.size() < 5 || objectId[4] < '0' || objectId[4] > '9')
        return 0;
    return objectId[4] - '0';
}

}  // namespace wyx
