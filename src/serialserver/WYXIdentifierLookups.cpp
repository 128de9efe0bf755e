/*
 * Resolves what a client typed to an ID, by number first and by definition name second, and
 * collects definitions by part of their name in a scan over the whole registry.
 */
#include "serialserver/WYXIdentifierLookups.h"

#include "platform/Convert.h"

namespace wyx {

WyxId GetIDFromText(std::string_view text)
{
    WyxId id = kWyxNoId;
    try {
        id = StringToWyxId(text);
    } catch (const std::exception&) {
        id = kWyxNoId;
    }
    // A text that threw and one that parsed to 0 both arrive here, so the name search is the
    // single fallback.
    if (id == 0 || id == kWyxNoId)
        id = TWYXIdentifiers::FindDefinitionByName(text).id;
    return id;
}

std::vector<_WyxParameterInfo> FindDefinitionsContaining(std::string_view text)
{
    std::vector<_WyxParameterInfo> found;
    if (text.empty())
        return found;
    const std::string needle = LowerCase(text);
    const int count = TWYXIdentifiers::GetCount();
    for (int i = 0; i < count; ++i) {
        _WyxParameterInfo info = TWYXIdentifiers::GetDefinitionByIndex(static_cast<size_t>(i));
        if (LowerCase(info.Name()).find(needle) != std::string::npos)
            found.push_back(info);
    }
    return found;
}

}  // namespace wyx
