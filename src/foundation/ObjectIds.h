#pragma once
// Object IDs of data-model objects: "TYPE", the object type digit, then a suffix that makes the
// ID unique. Files and views refer to objects by these texts.

#include <string>
#include <string_view>

namespace wyx {

enum TdObjectType : int {
    otModem = 0,
    otNetwork = 1,
    otSystem = 2,
    otEvent = 3,
    otLink = 4,
    otCommand = 5,
    otProperty = 6,
    otTrigger = 7,
    otAction = 8,
    otLog = 9,
};

// "Modem", "Network", ... "Log"; the empty text for any other number.
std::string ObjectTypeName(int type);
// The current date and time ("yyyy-mm-dd hh:nn:ss") followed by a decimal number. The number
// starts at a random value from 0 to 32767 and grows by one with every suffix made, so that no
// two IDs of one process are equal however fast they are made.
std::string MakeObjectIdSuffix();
// "TYPE", the type in decimal, MakeObjectIdSuffix().
std::string MakeObjectId(int type);
// The first five characters equal "TYPE" and the type in decimal (so only 0 to 9 can match).
bool IsObjectIdOfType(std::string_view objectId, int type);
// The fifth character as a decimal digit; 0 when it is none or the text is shorter.
int GetObjectIdType(std::string_view objectId);

}  // namespace wyx
