// Serial line settings of an option text and their termios form.

#include "serialserver/SerialLineSettings.h"

#include "serialserver/SerialDevice.h"

#include <cerrno>
#include <cstdlib>
#include <sys/ioctl.h>
#include <termios.h>

namespace wyx {

namespace {

// At most this many characters of a settings value are read.
constexpr size_t kSettingsValueMaximum = 16;

// Takes plain decimal digits only: an empty text, a sign, a space or a point makes it false, and
// number then keeps its old value.
bool ParseUnsigned(const std::string& text, uint32_t& number)
{
    if (text.empty())
        return false;
    uint64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + static_cast<uint64_t>(c - '0');
        // Checking after each digit keeps n within 32 bits before the next multiplication, so the
        // 64-bit sum cannot wrap however long the text is. 4294967295 passes, 4294967296 does not.
        if (n > 0xFFFFFFFFu)
            return false;
    }
    number = static_cast<uint32_t>(n);
    return true;
}

// The index is the position in choices, so the order of each caller's list fixes the codes stored
// in SerialLineSettings. The match is exact, including case.
bool ParseChoice(const std::string& text, std::initializer_list<const char*> choices, int& index)
{
    int i = 0;
    for (const char* choice : choices) {
        if (text == choice) {
            index = i;
            return true;
        }
        ++i;
    }
    return false;
}

// Takes every occurrence of key; each must convert, and all must agree.
template <typename T, typename Convert>
bool TakeSetting(std::string& options, const char* key, std::optional<T>& result, Convert convert)
{
    std::string text;
    // Each pass cuts the pair it found, so the loop ends once the key is gone. A pair that fails
    // below has already been cut.
    while (OptTake(options, key, text, kSettingsValueMaximum, true)) {
        T value{};
        if (!convert(text, value))
            return false;
        // A repeated key is fine while the values agree: "baud=9600;baud=9600" passes,
        // "baud=9600;baud=19200" fails.
        if (result && *result != value)
            return false;
        result = value;
    }
    return true;
}

bool ConvertBaud(const std::string& text, uint32_t& baud)
{
    return ParseUnsigned(text, baud);
}

bool ConvertDataBits(const std::string& text, int& bits)
{
    uint32_t n = 0;
    // 4 converts here, but SerialSettingsToTermios refuses it later.
    if (!ParseUnsigned(text, n) || n < 4 || n > 8)
        return false;
    bits = static_cast<int>(n);
    return true;
}

bool ConvertParity(const std::string& text, char& parity)
{
    if (text.empty())
        return false;
    // Only the first letter counts, and setting bit 0x20 turns upper case into lower: "N", "none"
    // and "n" all give 'n'.
    const char c = static_cast<char>(text[0] | 0x20);
    if (c != 'e' && c != 'm' && c != 'n' && c != 'o' && c != 's')
        return false;
    parity = c;
    return true;
}

bool ConvertStopBits(const std::string& text, int& stop)
{
    // Stores the position, not the number of bits: "1" gives 0, "1.5" gives 1 and "2" gives 2.
    return ParseChoice(text, {"1", "1.5", "2"}, stop);
}

bool ConvertSwitch(const std::string& text, bool& on)
{
    int index = 0;
    if (!ParseChoice(text, {"disabled", "enabled"}, index))
        return false;
    on = index == 1;
    return true;
}

bool ConvertDtr(const std::string& text, int& mode)
{
    return ParseChoice(text, {"disabled", "enabled", "handshake"}, mode);
}

bool ConvertRts(const std::string& text, int& mode)
{
    return ParseChoice(text, {"disabled", "enabled", "handshake", "toggle"}, mode);
}

bool ConvertLimit(const std::string& text, uint16_t& limit)
{
    uint32_t n = 0;
    if (!ParseUnsigned(text, n))
        return false;
    limit = static_cast<uint16_t>(n);
    return true;
}

struct StandardSpeed {
    uint32_t baud;
    speed_t code;
};

constexpr StandardSpeed kStandardSpeeds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

// Only an exact match counts. None makes SerialSettingsToTermios hand the speed back as customBaud
// instead.
std::optional<speed_t> StandardSpeedCode(uint32_t baud)
{
    for (const StandardSpeed& s : kStandardSpeeds) {
        if (s.baud == baud)
            return s.code;
    }
    return std::nullopt;
}

// 4 data bits never get here, since SerialSettingsToTermios refuses them first; 8 takes the
// default branch.
tcflag_t DataBitsFlag(int bits)
{
    switch (bits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
    }
}

// Raw mode: no line editing, echo, signals, translation or software flow control; the modem
// status lines do not gate reception.
void MakeRaw(termios& t)
{
    // INPCK is not among the cleared flags, so parity checking stays as the port had it unless a
    // "parity check" option changes it.
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF | IXANY);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag |= CLOCAL | CREAD;
    // With a non-blocking descriptor a read of an empty queue gives EAGAIN, and 0 means hang-up.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
}

// The control flags SerialApplySettings compares after reading the settings back: character size,
// parity, stop bits and hardware flow control.
constexpr tcflag_t kCheckedFlags = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;

bool ModemLineIoctl(int fd, unsigned long request, int bits)
{
    if (ioctl(fd, request, &bits) == 0)
        return true;
    // Pseudo-terminals and some adapters have no modem lines.
    return errno == ENOTTY || errno == EINVAL;
}

// Accepts a deviation of up to 3 percent either way: for 9600 that is 288, so 9312 to 9888 pass. A
// reading of 0, which stands for an unreadable speed, fails for every speed above 0. The products
// are 64-bit so that high speeds do not wrap.
bool SpeedKept(uint32_t asked, uint32_t got)
{
    // Hardware may round a non-standard speed to its nearest divisor.
    const uint64_t difference = asked > got ? asked - got : got - asked;
    return difference * 100 <= static_cast<uint64_t>(asked) * 3;
}

}  // namespace

bool SerialParseSettings(std::string& options, SerialLineSettings& s)
{
    // The chain stops at the first failing key, which leaves the pairs of later keys in options.
    // Keys match exactly, so "parity" does not take "parity check".
    return TakeSetting(options, "baud", s.baud, ConvertBaud) &&
           TakeSetting(options, "data", s.dataBits, ConvertDataBits) &&
           TakeSetting(options, "parity", s.parity, ConvertParity) &&
           TakeSetting(options, "stop", s.stopBits, ConvertStopBits) &&
           TakeSetting(options, "parity check", s.parityCheck, ConvertSwitch) &&
           TakeSetting(options, "octs", s.ctsFlow, ConvertSwitch) &&
           TakeSetting(options, "odsr", s.dsrFlow, ConvertSwitch) &&
           TakeSetting(options, "idsr", s.dsrSensitive, ConvertSwitch) &&
           TakeSetting(options, "dtr", s.dtr, ConvertDtr) &&
           TakeSetting(options, "rts", s.rts, ConvertRts) &&
           TakeSetting(options, "xon lim", s.xonLimit, ConvertLimit) &&
           TakeSetting(options, "xoff lim", s.xoffLimit, ConvertLimit);
}

// Changes only what the present options name, apart from raw mode, so t should come in holding the
// port's current settings. After a false result t may be partly changed and must not be applied.
// An absent option compares unequal to any number, so it never triggers a refusal such as s.dtr ==
// 2.
bool SerialSettingsToTermios(const SerialLineSettings& s, termios& t, SerialModemLines& lines,
                             uint32_t& customBaud)
{
    customBaud = 0;
    lines = {};
    // No counterpart here: DSR flow control and sensitivity, DTR handshake, RTS toggle and the
    // limits of the Windows flow-control buffer.
    if (s.dsrFlow.value_or(false) || s.dsrSensitive.value_or(false) || s.dtr == 2 || s.rts == 3 ||
        s.xonLimit || s.xoffLimit || s.dataBits == 4 || s.baud == 0u)
        return false;

    MakeRaw(t);
    if (s.baud) {
        if (auto code = StandardSpeedCode(*s.baud)) {
            cfsetispeed(&t, *code);
            cfsetospeed(&t, *code);
        } else {
            // The speed fields of t keep their old value here; the caller sets this speed in a
            // separate step.
            customBaud = *s.baud;
        }
    }
    if (s.dataBits) {
        t.c_cflag &= ~static_cast<tcflag_t>(CSIZE);
        t.c_cflag |= DataBitsFlag(*s.dataBits);
    }
    if (s.parity) {
        // Cleared first so that no bit of the old parity survives; 'n' needs nothing more and
        // falls to the default.
        t.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD | CMSPAR);
        switch (*s.parity) {
        case 'o': t.c_cflag |= PARENB | PARODD; break;
        case 'e': t.c_cflag |= PARENB; break;
        case 'm': t.c_cflag |= PARENB | PARODD | CMSPAR; break;
        case 's': t.c_cflag |= PARENB | CMSPAR; break;
        default: break;
        }
    }
    if (s.stopBits) {
        // The UART sends 1.5 stop bits for two with five data bits, and only then.
        const bool fiveBits = (t.c_cflag & CSIZE) == CS5;
        // With five data bits 1 and 1.5 pass and 2 is refused; with six to eight, 1 and 2 pass and
        // 1.5 is refused.
        if ((*s.stopBits == 1) != fiveBits && *s.stopBits != 0)
            return false;
        if (*s.stopBits == 0)
            t.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
        else
            t.c_cflag |= CSTOPB;
    }
    if (s.parityCheck) {
        if (*s.parityCheck)
            t.c_iflag |= INPCK;
        else
            t.c_iflag &= ~static_cast<tcflag_t>(INPCK);
    }
    // CTS output flow and RTS handshake are one setting here: the kernel drives RTS itself.
    if (s.ctsFlow || s.rts) {
        // Either option alone turns hardware flow on: "rts=handshake" does so even with
        // "octs=disabled".
        const bool hardwareFlow = s.ctsFlow.value_or(false) || s.rts == 2;
        // RTS cannot be held low while the kernel drives it, so "octs=enabled" with "rts=disabled"
        // is a contradiction.
        if (hardwareFlow && s.rts == 0)
            return false;
        if (hardwareFlow)
            t.c_cflag |= CRTSCTS;
        else
            t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
        // RTS is set by hand only without hardware flow; "rts=enabled" beside "octs=enabled"
        // leaves it to the kernel.
        if (!hardwareFlow && s.rts)
            lines.rts = *s.rts == 1;
    }
    if (s.dtr)
        lines.dtr = *s.dtr == 1;
    return true;
}

// Runs the same parsing and conversion as a real open, on a blank termios, so no device is
// touched.
std::string CheckPortLineSettings(std::string_view bps, std::string_view format)
{
    uint32_t baud = 0;
    // Non-standard speeds pass, since a custom speed may still serve them.
    if (!ParseUnsigned(std::string(bps), baud) || baud == 0)
        return "invalid speed " + std::string(bps.empty() ? "(none)" : bps);
    const std::string problem = "invalid line settings " + std::string(format.empty() ? "(none)" : format) +
                                " (data bits 5 to 8, parity N, O, E, M or S, stop bits 1 or 2, such as 8N1)";
    // One character per field, so 1.5 stop bits cannot be written in this form.
    if (format.size() != 3)
        return problem;
    SerialLineSettings line;
    // "8N1" becomes "data=8;parity=N;stop=1;", while "4N1" parses but fails in the conversion.
    std::string options = "data=" + std::string(1, format[0]) + ";parity=" + std::string(1, format[1]) +
                          ";stop=" + std::string(1, format[2]) + ";";
    termios t{};
    SerialModemLines lines;
    uint32_t custom = 0;
    if (!SerialParseSettings(options, line) || !SerialSettingsToTermios(line, t, lines, custom))
        return problem;
    return {};
}

bool SerialApplySettings(int fd, std::string& options)
{
    SerialLineSettings settings;
    if (!SerialParseSettings(options, settings))
        return false;
    termios t{};
    // Starting from the port's current settings is what keeps every setting that options does not
    // mention.
    if (tcgetattr(fd, &t) != 0)
        return false;
    SerialModemLines lines;
    uint32_t customBaud = 0;
    if (!SerialSettingsToTermios(settings, t, lines, customBaud))
        return false;
    if (tcsetattr(fd, TCSANOW, &t) != 0)
        return false;
    // Must follow tcsetattr, which writes the old speed still held in t and would undo a custom
    // speed set earlier.
    if (customBaud != 0 && !SerialSetCustomSpeed(fd, customBaud))
        return false;

    // tcsetattr succeeds when any part was taken: read back what the device kept.
    termios kept{};
    if (tcgetattr(fd, &kept) != 0)
        return false;
    if ((kept.c_cflag & kCheckedFlags) != (t.c_cflag & kCheckedFlags))
        return false;
    if (settings.baud && !SpeedKept(*settings.baud, SerialGetSpeed(fd)))
        return false;

    // TIOCMBIS raises and TIOCMBIC drops only the named line, so the other modem lines keep their
    // state. An absent option leaves its line alone.
    if (lines.dtr && !ModemLineIoctl(fd, *lines.dtr ? TIOCMBIS : TIOCMBIC, TIOCM_DTR))
        return false;
    if (lines.rts && !ModemLineIoctl(fd, *lines.rts ? TIOCMBIS : TIOCMBIC, TIOCM_RTS))
        return false;
    return true;
}

}  // namespace wyx
