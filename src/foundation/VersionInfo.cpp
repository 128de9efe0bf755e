// Version block from the generated version header; firmware version comparison.

#include "foundation/VersionInfo.h"

#include <array>
#include <cstdint>

#include "WyxVersion.h"
#include "foundation/Paths.h"

namespace wyx {

// Collects the program's version data into a map, formats it as one text, and separately compares
// firmware version texts. ReadVersionInfo fills the map through Put from the constants of the
// version header and the program's file name, and FormatProgramVersionText needs just two of the
// entries. IsVersionAtLeast does not use the map: it parses both texts into four numbers and a
// letter and compares these in order.
const char* const kVersionInfoKeys[12] = {
    "CompanyName",   "FileDescription", "FileVersion",      "InternalName",
    "LegalCopyright", "LegalTradeMarks", "OriginalFileName", "ProductName",
    "ProductVersion", "Comments",        "PrivateBuild",     "SpecialBuild"};

namespace {

void Put(TVersionInfo& info, const char* key, std::string value)
{
    if (!value.empty())
        info[key] = std::move(value);
}

std::string ProgramFileName()
{
    // The loop returns in its first pass, so only the first argument counts: "/opt/bin/tool" gives
    // "tool". Without arguments the name is empty, and Put then leaves its keys out.
    for (const std::string& arg : GetCommandLineArguments()) {
        const size_t slash = arg.rfind('/');
        return slash == std::string::npos ? arg : arg.substr(slash + 1);
    }
    return {};
}

// A decimal integer with an optional sign; false for anything else, the empty text included.
bool ParseDecimal(std::string_view text, int64_t& out)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    // A sign alone is refused here. The limit of 18 digits, leading zeros included, keeps v within
    // int64_t, so the loop needs no overflow test.
    if (i == text.size() || text.size() - i > 18)
        return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        v = v * 10 + (text[i] - '0');
    }
    out = negative ? -v : v;
    return true;
}

struct TParsedVersion {
    std::array<int64_t, 4> numbers{};
    int letter = 0;
};

// The text must not be empty, since back() is undefined then; IsVersionAtLeast tests this before
// calling.
bool ParseVersion(std::string_view text, TParsedVersion& out)
{
    const char last = text.back();
    if ((last >= 'A' && last <= 'Z') || (last >= 'a' && last <= 'z')) {
        // Setting bit 0x20 turns an upper-case letter into lower case: 'B' (0x42) becomes 'b'
        // (0x62) and gives 2.
        out.letter = (last | 0x20) - 'a' + 1;
        text.remove_suffix(1);
    }
    for (int place = 0; place < 3; ++place) {
        const size_t dot = text.find('.');
        const size_t underscore = text.find('_');
        size_t end = std::string_view::npos;
        if (dot != std::string_view::npos && underscore != std::string_view::npos)
            end = dot > underscore ? dot : underscore;
        else
            end = dot != std::string_view::npos ? dot : underscore;
        if (end == std::string_view::npos)
            continue;
        if (!ParseDecimal(text.substr(0, end), out.numbers[static_cast<size_t>(place)]))
            return false;
        text.remove_prefix(end + 1);
    }
    return ParseDecimal(text, out.numbers[3]);
}

}  // namespace

TVersionInfo ReadVersionInfo()
{
    TVersionInfo info;
    const std::string program = ProgramFileName();
    Put(info, "CompanyName", WYX_VERSION_COMPANY_NAME);
    Put(info, "FileDescription", WYX_VERSION_FILE_DESCRIPTION);
    Put(info, "FileVersion", WYX_VERSION_FILE_VERSION);
    Put(info, "InternalName", program);
    Put(info, "LegalCopyright", WYX_VERSION_LEGAL_COPYRIGHT);
    Put(info, "LegalTradeMarks", WYX_VERSION_LEGAL_TRADEMARKS);
    Put(info, "OriginalFileName", program);
    Put(info, "ProductName", WYX_VERSION_PRODUCT_NAME);
    Put(info, "ProductVersion", WYX_VERSION_PRODUCT_VERSION);
    Put(info, "Comments", WYX_VERSION_COMMENTS);
    Put(info, "PrivateBuild", WYX_VERSION_PRIVATE_BUILD);
    Put(info, "SpecialBuild", WYX_VERSION_SPECIAL_BUILD);
    return info;
}

std::string FormatProgramVersionText(const TVersionInfo& info)
{
    const auto file = info.find("FileVersion");
    if (file == info.end())
        return {};
    std::string text = file->second;
    const auto priv = info.find("PrivateBuild");
    // Put never stores an empty value, but the map may come from another caller, so emptiness is
    // tested as well as presence.
    if (priv != info.end() && !priv->second.empty())
        text += " DEVELOPMENT VERSION " + priv->second + " - NOT FOR PUBLIC RELEASE";
    return text;
}

std::string GetProgramVersionText()
{
    return FormatProgramVersionText(ReadVersionInfo());
}

bool IsVersionAtLeast(std::string_view minimum, std::string_view actual)
{
    if (minimum.empty() || actual.empty())
        return false;
    TParsedVersion min, act;
    // An unreadable version on either side counts as not new enough.
    if (!ParseVersion(minimum, min) || !ParseVersion(actual, act))
        return false;
    for (size_t i = 0; i < 4; ++i) {
        if (act.numbers[i] != min.numbers[i])
            return act.numbers[i] > min.numbers[i];
    }
    return act.letter >= min.letter;
}

}  // namespace wyx
