/*
 * Turns connection settings into twelve "key=value" lines and back, and tells whether they
 * changed. Lines builds the text in a fixed order; PlainText gives it the clear password for
 * comparing, ToText the protected one and then escapes the whole for storage. Load unescapes and
 * parses such a text and leaves its lines in SavedText, the snapshot that Save and MarkSaved
 * replace. IsModified builds the text anew and compares it with that snapshot, so members can be
 * assigned directly without any change flag.
 */
#include "protocol/WYXConnection.h"

#include "foundation/DebugLog.h"
#include "foundation/HexEscape.h"
#include "foundation/TextHelpers.h"
#include "platform/Convert.h"
#include "platform/StringList.h"
#include "protocol/DataProtection.h"

namespace wyx {

namespace {

constexpr std::string_view kPasswordKey = "Password";

// Index of the first line that starts with key "=" (case-insensitive key), or -1.
int FindKey(const TStringList& lines, std::string_view key)
{
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string& line = lines[i];
        // The "=" must follow the key at once, so "Password" does not match "PasswordEnabled=1",
        // where an "E" stands at index 8. The size test comes first to keep that index inside the
        // line.
        if (line.size() > key.size() && line[key.size()] == '=' &&
            SameText(std::string_view(line).substr(0, key.size()), key))
            return i;
    }
    return -1;
}

std::string TextValue(const TStringList& lines, std::string_view key)
{
    const int i = FindKey(lines, key);
    return i < 0 ? std::string() : lines[i].substr(key.size() + 1);
}

int32_t IntValue(const TStringList& lines, std::string_view key, int32_t def)
{
    const int i = FindKey(lines, key);
    // The default stands in for a missing key as well as for a value that is no number.
    return i < 0 ? def : StrToIntDef(std::string_view(lines[i]).substr(key.size() + 1), def);
}

bool BoolValue(const TStringList& lines, std::string_view key)
{
    return IntValue(lines, key, 0) == 1;
}

}  // namespace

TWYXConnection::TWYXConnection()
{
    // Takes the member defaults as the snapshot, so a new object counts as unmodified until a
    // field changes.
    SavedText = PlainText();
}

std::string TWYXConnection::Lines(std::string_view passwordValue) const
{
    // Made in one allocation: the text is built for every modem each time a large system is
    // asked whether it changed.
    std::string s;
    // 256 covers the fixed part: 124 characters of keys, 36 of "=" and CR LF, and at most 57 of
    // numbers and flags, 217 in all.
    s.reserve(256 + Address.size() + SerialPort.size() + SerialBPS.size() + SerialSettings.size() +
              passwordValue.size());
    auto line = [&s](std::string_view key, std::string_view value) {
        s.append(key).append("=").append(value).append("\r\n");
    };
    line("ConnectionStyle", std::to_string(ConnectionStyle));
    line("Address", Address);
    line("IPPort", std::to_string(IPPort));
    line("SerialPort", SerialPort);
    line("SerialBPS", SerialBPS);
    line("SerialSettings", SerialSettings);
    line(kPasswordKey, passwordValue);
    line("PasswordEnabled", PasswordEnabled ? "1" : "0");
    line("Online", Online ? "1" : "0");
    line("ConnectionMode", std::to_string(ConnectionMode));
    line("Timeout", std::to_string(Timeout));
    line("OnlineTimeout", std::to_string(OnlineTimeout));
    return s;
}

std::string TWYXConnection::PlainText() const
{
    return Lines(Password);
}

std::string TWYXConnection::ToText() const
{
    std::string sealed;
    // An empty password skips the protection and is written as an empty value.
    if (!Password.empty() && !ProtectUserData(Password, sealed)) {
        // Never store the password in clear: without a key it is dropped from the stored form.
        DebugLog("TWYXConnection: the password could not be protected and is not stored");
        sealed.assign(kProtectedValuePrefix);
    }
    return EscapeBytes(Lines(sealed), emAllBytes);
}

void TWYXConnection::Load(std::string_view text)
{
    TStringList lines;
    lines.SetText(UnescapeHexString(text));

    ConnectionStyle = static_cast<TdConnectionStyle>(IntValue(lines, "ConnectionStyle", csLocalServer));
    IPPort = IntValue(lines, "IPPort", kDefaultCommandPort);
    ConnectionMode = static_cast<TdConnectionMode>(IntValue(lines, "ConnectionMode", cmThroughNetwork));
    // These defaults apply to keys the text lacks and differ from those of a new object, which has
    // 5000 and 10000. Text fields get no default: without an "Address" line the address becomes
    // empty, not "localhost".
    Timeout = IntValue(lines, "Timeout", 3500);
    OnlineTimeout = IntValue(lines, "OnlineTimeout", 11000);
    PasswordEnabled = BoolValue(lines, "PasswordEnabled");
    Online = BoolValue(lines, "Online");
    Address = TextValue(lines, "Address");
    SerialPort = TextValue(lines, "SerialPort");
    SerialBPS = TextValue(lines, "SerialBPS");
    SerialSettings = TextValue(lines, "SerialSettings");

    const int pw = FindKey(lines, kPasswordKey);
    Password.clear();
    if (pw >= 0) {
        const std::string stored = lines[pw].substr(kPasswordKey.size() + 1);
        // A value without the protection mark is taken as a plain password; one that cannot be
        // unprotected leaves the password empty.
        if (!IsProtectedValue(stored))
            Password = stored;
        else if (!UnprotectUserData(stored, Password))
            Password.clear();
        // The snapshot holds the password in plain, like the form it is compared with.
        lines[pw] = lines[pw].substr(0, kPasswordKey.size() + 1) + Password;
    }
    // The snapshot is the text as read, not one rebuilt from the members. A text that lacks a key
    // therefore differs from PlainText, and IsModified is true right after the load.
    SavedText = lines.Text();
}

std::string TWYXConnection::Save()
{
    // The snapshot is taken before the caller has stored anything. A caller that must wait until
    // the write succeeded uses ToText and then MarkSaved.
    MarkSaved();
    return ToText();
}

void TWYXConnection::MarkSaved() { SavedText = PlainText(); }

bool TWYXConnection::IsModified() const
{
    return PlainText() != SavedText;
}

bool TWYXConnection::IsValid() const
{
    // A raw port has no serial port to open, so only the other styles need its name.
    return !Address.empty() && IPPort != 0 && (!SerialPort.empty() || ConnectionStyle == csRawPort);
}

std::string TWYXConnection::GetDescription() const
{
    std::string s = Address + ":" + std::to_string(IPPort);
    if (ConnectionStyle != csRawPort && !SerialPort.empty())
        s += ":" + SerialPort + "," + SerialBPS + "," + SerialSettings;
    return s;
}

void TWYXConnection::SetDescription(std::string_view description)
{
    TStringList pieces;
    SplitTextByChar(':', description, pieces);
    if (pieces.Count() < 2)
        return;
    Address = pieces[0];
    IPPort = StrToIntDef(pieces[1], 0);
    if (pieces.Count() != 3)
        return;
    TStringList serial;
    SplitTextByChar(',', pieces[2], serial);
    // Each part is replaced only when present: "COM3,19200" changes port and bit rate and keeps
    // the settings.
    if (serial.Count() > 0)
        SerialPort = serial[0];
    if (serial.Count() > 1)
        SerialBPS = serial[1];
    if (serial.Count() > 2)
        SerialSettings = serial[2];
}

}  // namespace wyx
