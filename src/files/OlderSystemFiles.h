#pragma once
// Files that are not current-format system files: the older XML file (".wqx"), the version-1.0
// system, network, modem and modem-definition files (".wqs", ".wqn", ".wqm", ".wqd"), and one
// network or one modem saved in a file of its own.

#include <string>
#include <vector>

namespace wyx {

class TMModem;
class TMNetwork;
class TMSystem;
class TXMLAttribute;
class TXMLFile;

namespace OlderSystemFiles {

// Default extensions of a network or a modem saved on its own.
inline constexpr const char* kNetworkExtension = "wqn";
inline constexpr const char* kModemExtension = "wqm";

// Loads an older XML file into the system, which the caller has emptied: a whole system
// replaces it, a network is imported after a question, a modem lands in a new network. The
// file must be packed; raises the container's or the unpacking's failure.
void LoadFromWQX(TMSystem& system, const std::string& fileName);
// Loads a version-1.0 file, chosen by the text after the last "." of the name. A network or
// modem file saved on its own by this program is read as well. Files of the wrong kind are
// told with a message; an unreadable container raises.
void LoadV10File(TMSystem& system, const std::string& fileName);

// The top-level nodes of an older XML file taken in order; the first node of a handled kind
// ("System", "Network" that the person agrees to import, "Modem") ends the walk.
void ImportNodes(TMSystem& system, TXMLFile& file, const std::string& fileName);

// The text of a version-1.0 system file made ready for the INI reader: a line break after the
// first "[SYSTEM]".
std::string PrepareSystemText(std::string text);

// Writes the network (or the modem) as an older XML file with that one node: in the container
// uncompressed, or as plain text. The object's saved state is kept: the system's own file is
// not saved by this. Values the file cannot hold are asked about first (ConfirmUncarriedValues).
// Raises when the container cannot be written; false when nothing was written: the person
// declined, or the plain file could not be written (the person has been told).
bool SaveNetworkFile(TMNetwork& network, const std::string& fileName, bool plain);
bool SaveModemFile(TMModem& modem, const std::string& fileName, bool plain);

// A value of an older XML tree that its text form cannot hold: it holds "<", ">", a line break
// or a NUL, and would read back as another tree. Name says where: the object and the field
// ("network \"North\", modem \"Hilltop\": Name").
struct TUncarriedValue {
    TXMLAttribute* Attribute;
    std::string Name;
};
// Every such value of the tree, in document order.
std::vector<TUncarriedValue> FindUncarriedValues(TXMLFile& file);
// True at once when the tree holds no such value and nothing is lost whole: an action of no type
// (written, but the older reader makes nothing of it) or the background picture and its size of
// one of the networks written into the tree (the older network element has no place for them).
// Otherwise the person is asked, with every one named: Yes empties the values (the rest of the
// file then reads back as written) and gives true; No gives false, and the caller writes nothing.
bool ConfirmUncarriedValues(TXMLFile& file, const std::vector<const TMNetwork*>& networks = {});

}  // namespace OlderSystemFiles

}  // namespace wyx
