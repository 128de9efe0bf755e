// The help texts of the command port.

#include <initializer_list>

#include "platform/Convert.h"
#include "serialserver/SerialServer.h"

namespace wyx {

namespace {

// Joins the lines into one reply and ends each of them, the last included, with CR+LF. An empty
// string therefore gives a blank line: {"A", ""} becomes "A", CR+LF, CR+LF. The result owns its
// characters, so callers may keep it after the list is gone.
std::string Lines(std::initializer_list<const char*> lines)
{
    std::string text;
    for (const char* line : lines) {
        text += line;
        // The line end is added here and nowhere else, so entries in the lists below must not
        // carry their own, or the client sees an extra blank line.
        text += "\r\n";
    }
    return text;
}

}  // namespace

std::string TSerialServer::GetGeneralHelpText()
{
    // In these texts a leading ">" marks what the client types, and the syntax lines without it
    // show the server's answer. Blanks and tabs inside the strings are sent as they stand and make
    // up the layout. A command added to the server needs a line here as well, since the list is
    // plain text and not drawn from the command handling.
    return Lines({
        "GENERAL",
        "This server allows you to run simple ZORVA WYX commands through a TCP/IP ",
        "connection. WYX Packets are multiplexed, so that multiple clients can access the",
        "same COM-port simultaneously. There is a command-line interface, which you are",
        "currently using, as well as a direct ip-port connection for programs.",
        "",
        "COMMANDS",
        "Commands are case-insensitive and must end with CR+LF. Spaces are significant.",
        "  > help <cmd> -- Get extended help for <cmd>",
        "  > portlist -- Get a list of serial ports",
        "  > portstatus -- Get the serial port list and status of each port",
        "  > open <portname> [<bps> [<databits><parity><stopbits>]] -- Open a serial port",
        "  After a serial port is open, WYX commands and MODE commands are available :",
        "  > wyx list [-p] -- List all wyx identifiers and names supported by modem",
        "  > wyx getall [-p] -- Get all wyx values from modem",
        "  > wyx get [-d<daddr>] [-s<saddr>] [-a] <id_or_name> -- Get a value",
        "  > wyx set [-d<daddr>] [-s<saddr>] [-a] <id_or_name> <value> -- Set a value",
        "  > wyx info [-d<daddr>] [-s<saddr>] [-a] <id_or_name> -- Info about values",
        "  > close <portname> -- Close a port",
        "  > exit or quit -- Exit and close connection to ZORVA Serial Server",
        "  In case of error, the server will respond with an error message:",
        "  error <error_msg>",
    });
}

// Picks a topic by comparing the whole word with one name after another; the first match returns
// its text, and a word without a topic drops through to the last line. The order of the tests does
// not matter, because the names differ. A new topic needs its own test before the final return.
std::string TSerialServer::GetHelpText(const std::string& word)
{
    // Lower-casing once lets "OPEN" and "Open" find the same topic, so the names compared below
    // must be written in lower case.
    const std::string w = LowerCase(word);
    // The sample answer shows the form to expect: the word portlist, a blank, then the names
    // joined by commas on a single line.
    if (w == "portlist")
        return Lines({
            "Get a list of serial ports:",
            "  > portlist",
            "  portlist <portlist>",
            "",
            "\tExample: ",
            "\t> portlist",
            "\tportlist COM1,COM2",
        });
    // The sample rows give the order of the fields: name, status, speed, line settings, IP port,
    // quoted description. In COM2,InUse,19200,8N1,0,"Reserved to SCADA" the 0 means that no IP
    // port is mapped, and a port without a description ends in an empty pair of quotes. The status
    // words are literals, so a status renamed where it is produced must be renamed here too.
    if (w == "portstatus")
        return Lines({
            "Get the list and status of all serial ports:",
            "  > portstatus [-q]",
            "\tThis command takes slightly longer than portlist to execute, because all",
            "\tports are tested to see if they are already in use.",
            "\tAlso shows the port speed and settings which are in use or will be used by",
            "\tdefault when the port is opened, and which IP port has been mapped to the ",
            "\tserial port ( '0' if no port has been mapped )",
            "\tIf a description for the port has been entered, it is shown last.",
            "\tUse the switch '-q' to skip the testing and run quicker.",
            "\tThe second word on each line tells the status of the port:",
            "\t\tAvailable - The port is free and can be opened by any program",
            "\t\tInUse - The port has been opened by another program",
            "\t\tunknown - the '-q' switch was used, can be either of the above",
            "\t\tNoDevice - the port has no serial device (none is set, or it is not there)",
            "\t\tOpen - port has been opened by ZORVA Serial Server",
            "\t\tOpen_x2 - As Open, but multiple clients have opened the port. (also Open_x3, x4 etc.)",
            "\tExamples:",
            "\t> portstatus",
            "\tCOM1,Available,9600,8N1,55556,\"\"",
            "\tCOM2,InUse,19200,8N1,0,\"Reserved to SCADA\"",
            "\t> portstatus -q",
            "\tCOM1,unknown,9600,8N1,55556,\"\"",
            "\tCOM2,unknown,19200,8N1,0,\"Reserved to SCADA\"",
        });
    // The nested brackets say that line settings can only follow a speed: "open COM12 19200" gives
    // the speed and leaves 8N1 to the defaults. The settings read as data bits, parity and stop
    // bits, so 8N1 is eight bits, no parity and one stop bit, and 8E2 is eight bits, even parity
    // and two stop bits.
    if (w == "open")
        return Lines({
            "Open a serial port:",
            "  > open <portname> [<bps> [<databits><parity><stopbits>] ]",
            "  opened <portname>,<bps>,<databits><parity><stopbits>,<ip-port>",
            "\tThe response will confirm actual values used for opening.",
            "\tThe <ip-port> returned is 0 if no ip port has been defined. The IP-port",
            "\tdefinition has no purpose if a port is opened with the open command.",
            "\tDefault values for bps and settings may be defined using the ZORVA Serial",
            "\tServer's Graphical User Interface, otherwise they are 9600 and 8N1.",
            "\tYou can open a port only once per session and only one port may be open in",
            "\teach session at a time. However, the same port can be opened from multiple",
            "\tsessions. In this case ZORVA Serial Server multiplexes the WYX packets ",
            "\tautomatically and transparently. ",
            "\tThe multiplexing works even if direct ip-port connections are used in any of",
            "\tthe sessions",
            "\tExamples : ",
            "\t> open COM1",
            "\topened COM1,9600,8N1,0",
            "\t> open COM12 19200",
            "\topened COM12,19200,8N1,0",
            "\t> open COM7 9600 8E2",
            "\topened COM7,9600,8E2",
            "After a serial port is open, WYX commands are available",
        });
    // One topic covers list, getall, get, set and info. These are not topics of their own: the
    // word "get" alone reaches the last line of the method. The examples put names and values with
    // blanks in quotes, as in "Modem Name", hence the escaped quotes in the strings.
    if (w == "wyx")
        return Lines({
            "The WYX commands are translated to raw WYX packets by the server and sent to",
            "the modem. Resposes from the modem are translated into text.",
            "  LIST all wyx identifiers and names supported by modem:",
            "\t> wyx list [-d<daddr>]",
            "  GET ALL wyx values from modem: (-p works as in wyx list)",
            "\t> wyx getall [-d<daddr>]",
            "  GET or SET a value: ",
            "\t> wyx get [-d<daddr>] [-s<saddr>] [-a] <id_or_name> ",
            "\t> wyx set [-d<daddr>] [-s<saddr>] [-a] <id_or_name> <value> ",
            "  Get detailed INFOrmation about a value or values. Will return multiple lines",
            "  of information, if the given name matches several parameters:",
            "\t> wyx info [-d<daddr>] [-s<saddr>] [-a] <id_or_name> ",
            "  Parameters:",
            "\t-d<daddr> destination address (default 0, ie. the local modem)",
            "\t-s<saddr> sender's address (should be 0, which is the default)",
            "\t-a show also response ACK packets",
            "\t<value>  This is a normal string value. If the value contains spaces, it ",
            "\t\t\t must be enclosed in quotes. (eg. Substation, \"Repeater Station\")",
            "\tExamples: ",
            "\t> wyx get 1.650",
            "\t> wyx info rssi",
            "\t> wyx get \"Modem Name\" ",
            "\t> wyx set \"Modem Name\" \"New modem 5\"",
        });
    // Covers both forms, raw and setup, in one text; neither has a topic of its own.
    if (w == "mode")
        return Lines({
            "Raw data mode: (Once open, raw mode cannot be exited, exit by closing client)",
            "  > mode raw",
            "",
            "Terminal setup mode: (As raw mode, but port must be the WYX port of the modem)",
            "MODEM MUST SUPPORT WRITABLE PROG MODE WYX PARAMETER (NOT in current version)",
            "  > mode setup",
        });
    // Also the answer for commands that the general help lists but that have no topic here, such
    // as close and exit. The word is echoed in lower case, and the CR+LF is written out because
    // this line does not pass through Lines. An empty word ends up here too, so a caller without a
    // word has to use GetGeneralHelpText.
    return "No extended help available for " + w + "\r\n";
}

}  // namespace wyx
