#pragma once
// Identifiers of the data-model objects in the system files: "TYPE", the object type number
// and a unique part made of the current date and time and a number.

#include <string>
#include <string_view>

namespace wyx {

enum TdObjectType {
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
// The date and time as "yyyy-mm-dd hh:nn:ss" directly followed by a number in decimal. The
// number starts at a random value from 0 to 32767 each second and counts up, so IDs made in
// one process never repeat, however many are made in one second.
std::string MakeObjectIdSuffix();
std::string MakeObjectId(int type);
// True when the ID begins with "TYPE" and the type number: only the types 0 to 9 can match.
bool IsObjectIdOfType(std::string_view id, int type);
// The fifth character as a decimal digit; 0 when it is no digit or the ID is shorter.
int GetObjectIdType(std::string_view id);

// ".wqx" (the older system file) for the save dialog's filter index 3, else ".wqxd".
std::string ExtensionOfFilterIndex(int filterIndex);

}  // namespace wyx
