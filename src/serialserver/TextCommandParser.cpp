/*
 * Cuts command lines into words in two ways. SplitCommandPortLine keeps quotes in place, so that a
 * command can be joined again with JoinWords, whereas TTextCommandParser strips them and sorts the
 * words into switches and plain words. The address functions work on such a switch list: one reads
 * the number, falling back to 0, and the other finds a switch whose address cannot be used.
 */
#include "serialserver/TextCommandParser.h"

#include "foundation/TextHelpers.h"
#include "platform/Convert.h"

namespace wyx {

std::vector<std::string> SplitCommandPortLine(std::string_view line)
{
    std::vector<std::string> words;
    std::string phrase;
    bool inPhrase = false;
    for (const std::string& piece : SplitTextToVector(line, " ")) {
        // For wyx "a b" c the pieces are wyx, "a, b" and c: the second opens a phrase, the third
        // closes it, and the words become wyx, "a b" and c.
        const size_t quote = piece.find('"');
        if (inPhrase) {
            phrase += " " + piece;
            if (quote != std::string::npos) {
                words.push_back(phrase);
                inPhrase = false;
            }
        } else if (quote != std::string::npos) {
            if (piece.find('"', quote + 1) != std::string::npos) {
                words.push_back(piece);
            } else {
                phrase = piece;
                inPhrase = true;
            }
        } else {
            words.push_back(piece);
        }
    }
    return words;
}

std::string JoinWords(const std::vector<std::string>& words, std::string_view separator)
{
    std::string text;
    for (const std::string& word : words) {
        if (!text.empty())
            text += separator;
        text += word;
    }
    return text;
}

TTextCommandParser::TTextCommandParser(std::string_view text)
{
    std::vector<std::string> all;
    size_t i = 0;
    const auto isSeparator = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (i < text.size()) {
        while (i < text.size() && isSeparator(text[i]))
            ++i;
        if (i >= text.size())
            break;
        std::string word;
        if (text[i] == '"') {
            ++i;
            while (i < text.size()) {
                if (text[i] == '"') {
                    // A doubled quote stands for one: "a""b" becomes a"b. Without a closing quote
                    // the word runs to the end of the text.
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        word += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                word += text[i++];
            }
        } else {
            // A closing quote ends its word: what follows it starts the next one.
            while (i < text.size() && !isSeparator(text[i]))
                word += text[i++];
        }
        all.push_back(word);
    }
    for (std::string& word : all) {
        // StrToIntDef gives 0 for "-d5", which makes it a switch, and -5 for "-5", which stays a
        // word.
        if (!word.empty() && word[0] == '-' && StrToIntDef(word, 0) >= 0)
            Switches.push_back(std::move(word));
        else
            Words.push_back(std::move(word));
    }
}

bool TTextCommandParser::HasSwitch(std::string_view name) const
{
    for (const std::string& sw : Switches)
        if (SameText(sw, name))
            return true;
    return false;
}

int ParseAddressSwitch(std::string_view sw, const std::vector<std::string>& switches)
{
    for (const std::string& candidate : switches) {
        if (candidate.compare(0, sw.size(), sw) != 0)
            continue;
        const std::string rest = candidate.substr(sw.size(), 10);
        // The first matching switch decides, even when it gives 0; later ones are not tried.
        if (rest.empty() || rest.size() > 5)
            return 0;
        const int value = StrToIntDef(rest, 0);
        return value >= 65536 ? 0 : value;
    }
    return 0;
}

std::string FindBadAddressSwitch(const std::vector<std::string>& switches)
{
    for (const std::string& candidate : switches) {
        const char letter = candidate.size() >= 2 ? candidate[1] : '\0';
        if (letter != 'd' && letter != 's' && letter != 'D' && letter != 'S')
            continue;
        // An upper-case letter is no address switch at all: "-D5" would quietly mean address 0.
        const std::string rest = candidate.substr(2);
        bool address = (letter == 'd' || letter == 's') && !rest.empty() && rest.size() <= 5;
        for (const char c : rest)
            address = address && c >= '0' && c <= '9';
        // std::stoi runs only once one to five digits are confirmed, so it cannot throw. "-d70000"
        // is returned here, and so is "-dump", because a switch with d or s as its second
        // character is held to be an address.
        if (!address || std::stoi(rest) > 65535)
            return candidate;
    }
    return {};
}

}  // namespace wyx
