#pragma once
// Words of a command-port line: the session's split into words (quoted phrases kept whole), the
// word-and-switch parser of the wyx command and its address switches.

#include <string>
#include <string_view>
#include <vector>

namespace wyx {

// Cuts the line at every single blank; a piece holding a double quote opens a phrase that runs to
// the next piece holding one, joined with blanks and kept with its quotes. A phrase never closed
// is dropped with everything after it.
std::vector<std::string> SplitCommandPortLine(std::string_view line);

// The words with the separator between them; no separator before a word while the text is empty.
std::string JoinWords(const std::vector<std::string>& words, std::string_view separator);

// Words and switches of one command text: characters up to 0x20 separate words (a run counts as
// one), a word opened with a double quote runs to its closing quote and loses both ("" inside is
// one quote); a closing quote also ends the word, so "a"b gives two words. A word that begins with
// "-" and is no negative integer is a switch.
class TTextCommandParser {
public:
    explicit TTextCommandParser(std::string_view text);

    std::vector<std::string> Words;
    std::vector<std::string> Switches;

    // True when a switch equals the text without regard to case.
    bool HasSwitch(std::string_view name) const;
};

// The number of the first switch that begins with sw ("-d", "-s"): 0 when there is none, when the
// rest is empty or longer than five characters, when it is no integer, and when it is 65536 or
// more.
int ParseAddressSwitch(std::string_view sw, const std::vector<std::string>& switches);

// The first switch that begins with "-d" or "-s" in either case but does not give an address (one
// to five digits, at most 65535): a request with it would go to another modem than the one meant,
// so it is refused rather than read as 0. Empty when every address switch is sound.
std::string FindBadAddressSwitch(const std::vector<std::string>& switches);

}  // namespace wyx
